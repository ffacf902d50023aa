# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The container images with real engines, the checks labelled containers of
# the release build (tests/containers; what they check: docs/testing.md and
# docs/containers.md).
#
#   ctest --preset containers
#
# They need root, and skip (status 77) saying why where it or an engine is
# missing. They work in build/release/containers.
set(tavik_containers_work "${CMAKE_BINARY_DIR}/containers")

if(CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  add_test(NAME containers COMMAND bash "${tavik_tests}/skip.sh"
    "the images are built on an amd64 machine (the arm64 binary is cross-built)")
  set_tests_properties(containers PROPERTIES LABELS containers SKIP_RETURN_CODE 77)
  return()
endif()

# The images stay in podman's storage of the check's own (podman/) for the
# rootful runs, and are saved as archives (images/) for the other engines.
add_test(NAME containers-images COMMAND bash "${tavik_tests}/containers/image_test.sh"
  "${PROJECT_SOURCE_DIR}" "${tavik_containers_work}/podman" "${tavik_containers_work}/images")
# Two image builds, each of which brings both release builds up to date.
set_tests_properties(containers-images PROPERTIES
  LABELS containers FIXTURES_SETUP containers-images
  SKIP_RETURN_CODE 77 TIMEOUT 1800)

foreach(engine podman docker podman-rootless)
  if(engine STREQUAL podman)
    set(images "${tavik_containers_work}/podman")
  else()
    set(images "${tavik_containers_work}/images")
  endif()
  string(REPLACE "-" "_" script "${engine}_test.sh")
  add_test(NAME containers-${engine} COMMAND bash "${tavik_tests}/containers/${script}"
    "${images}" "${tavik_tests}/sample-tables" "$<TARGET_FILE:tavik-serial>")
  set_tests_properties(containers-${engine} PROPERTIES
    LABELS containers FIXTURES_REQUIRED containers-images
    SKIP_RETURN_CODE 77 TIMEOUT 900)
endforeach()

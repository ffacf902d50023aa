# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The container images with real engines, the checks labelled containers of
# the release build (tests/containers):
#   containers-sample-tables  writes the made-up sample tables that stand in
#                             for the host's (write-sample-tables)
#   containers-images         builds the amd64 and arm64 images and their
#                             manifest list twice with
#                             scripts/build-images.sh: the same digests
#   containers-podman         the README's command lines with rootful
#   containers-docker         Podman, Docker (a daemon of the check's own)
#   containers-podman-rootless  and rootless Podman, each answer compared
#                             with this build's binary outside any container
#
#   ctest --preset release -L containers
#
# They need root, and skip (status 77) saying why where it or an engine is
# missing. They work in build/release/containers.
set(tavik_containers_work "${CMAKE_BINARY_DIR}/containers")

if(CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  add_test(NAME containers COMMAND sh -c
    "echo 'SKIP: the images are built on an amd64 machine (the arm64 binary is cross-built)'; exit 77")
  set_tests_properties(containers PROPERTIES LABELS containers SKIP_RETURN_CODE 77)
  return()
endif()
if(NOT TARGET write-sample-tables)
  add_test(NAME containers COMMAND sh -c
    "echo 'SKIP: the sample tables need write-sample-tables (TAVIK_BUILD_DEMO=ON)'; exit 77")
  set_tests_properties(containers PROPERTIES LABELS containers SKIP_RETURN_CODE 77)
  return()
endif()

# The release build leaves write-sample-tables out of its default targets,
# as it ships only the tool: the set-up builds it first, so that the group
# runs from a build made with the preset alone.
add_test(NAME containers-sample-tables COMMAND sh -c
  [[rm -rf "$1" && mkdir -p "$1/tables" && "$2" --build "$3" --target write-sample-tables && "$4" "$1/tables"]]
  sh "${tavik_containers_work}" "${CMAKE_COMMAND}" "${CMAKE_BINARY_DIR}" "$<TARGET_FILE:write-sample-tables>")
set_tests_properties(containers-sample-tables PROPERTIES
  LABELS containers FIXTURES_SETUP containers-tables)

# The images stay in podman's storage of the check's own (podman/) for the
# rootful runs, and are saved as archives (images/) for the other engines.
add_test(NAME containers-images COMMAND bash "${tavik_tests}/containers/image_test.sh"
  "${PROJECT_SOURCE_DIR}" "${tavik_containers_work}/podman" "${tavik_containers_work}/images")
# Two image builds, each of which brings both release builds up to date.
set_tests_properties(containers-images PROPERTIES
  LABELS containers FIXTURES_REQUIRED containers-tables FIXTURES_SETUP containers-images
  SKIP_RETURN_CODE 77 TIMEOUT 1800)

foreach(engine podman docker podman-rootless)
  if(engine STREQUAL podman)
    set(images "${tavik_containers_work}/podman")
  else()
    set(images "${tavik_containers_work}/images")
  endif()
  string(REPLACE "-" "_" script "${engine}_test.sh")
  add_test(NAME containers-${engine} COMMAND bash "${tavik_tests}/containers/${script}"
    "${images}" "${tavik_containers_work}/tables" "$<TARGET_FILE:tavik-serial>")
  set_tests_properties(containers-${engine} PROPERTIES
    LABELS containers FIXTURES_REQUIRED "containers-tables;containers-images"
    SKIP_RETURN_CODE 77 TIMEOUT 900)
endforeach()

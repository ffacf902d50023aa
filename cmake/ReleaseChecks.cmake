# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The script checks of a release build, run by ctest on this build's
# binary, each group under its label, with a test preset of the same name.
# What each group checks is described once, in docs/testing.md.
#
#   ctest --preset hardening
#
# One test preset per label; the preset release runs the checks that leave
# the machine as it was (hardening, docs, licensing), and never those that
# install packages, start daemons or boot guests, which only a build with
# TAVIK_MACHINE_CHECKS registers.
#
# A check that cannot run here exits 77 (tests/lib.sh) and ctest reports it
# skipped, with its reason in the output.
set(tavik_tests "${PROJECT_SOURCE_DIR}/tests")

add_test(NAME hardening COMMAND bash "${tavik_tests}/hardening/check_release_binary.sh" "${CMAKE_BINARY_DIR}")
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME release-binary-starts COMMAND bash "${tavik_tests}/skip.sh"
    "no emulator for ${CMAKE_SYSTEM_PROCESSOR} binaries (qemu-user-static)")
else()
  # A target as the command: ctest starts a cross build's binary through
  # the emulator.
  add_test(NAME release-binary-starts COMMAND tavik-serial -V)
endif()
set_tests_properties(hardening release-binary-starts PROPERTIES LABELS hardening SKIP_RETURN_CODE 77)

# reuse lint learns from git which files are the project's; in a release
# tarball it would judge the build folder too. A tarball's files are those
# of a commit that this check passed in its checkout.
if(EXISTS "${PROJECT_SOURCE_DIR}/.git")
  add_test(NAME licensing COMMAND bash "${tavik_tests}/packaging/licensing_test.sh" "${PROJECT_SOURCE_DIR}")
else()
  add_test(NAME licensing COMMAND bash "${tavik_tests}/skip.sh"
    "reuse lint checks a git checkout, whose files git names; ${PROJECT_SOURCE_DIR} is none")
endif()
set_tests_properties(licensing PROPERTIES LABELS licensing SKIP_RETURN_CODE 77)

# Every copy of the project's identity is the top CMakeLists.txt's.
add_test(NAME identity COMMAND bash "${tavik_tests}/packaging/identity_test.sh" "${PROJECT_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
set_tests_properties(identity PROPERTIES LABELS docs)

# The documentation checks run the binary itself to read its usage text.
if(NOT CMAKE_CROSSCOMPILING)
  foreach(check man_page completion shell_completion)
    add_test(NAME ${check} COMMAND bash "${tavik_tests}/packaging/${check}_test.sh" "$<TARGET_FILE:tavik-serial>")
    set_tests_properties(${check} PROPERTIES LABELS docs SKIP_RETURN_CODE 77)
  endforeach()
  # The troubleshooting guide against what the tool prints on the real
  # tables (needs root and the dumps folder, else it skips).
  add_test(NAME troubleshooting_real_tables
    COMMAND bash "${tavik_tests}/docs/troubleshooting_real_tables_test.sh" "$<TARGET_FILE:tavik-serial>"
            "${PROJECT_SOURCE_DIR}/docs/troubleshooting.md" "${TAVIK_SMBIOS_DUMPS_DIR}")
  set_tests_properties(troubleshooting_real_tables PROPERTIES LABELS docs SKIP_RETURN_CODE 77)
endif()
# Every table of the documents has as many cells in each row as its header,
# read by a Markdown parser: the guide's tables above all, whose quotes the
# end-to-end tests read.
file(GLOB tavik_documents "${PROJECT_SOURCE_DIR}/*.md" "${PROJECT_SOURCE_DIR}/docs/*.md")
add_test(NAME markdown_tables COMMAND bash "${tavik_tests}/docs/markdown_tables_test.sh" ${tavik_documents})
set_tests_properties(markdown_tables PROPERTIES LABELS docs SKIP_RETURN_CODE 77)
# The man page's messages are the guide's, which the end-to-end tests hold
# to the tool.
add_test(NAME man_page_messages COMMAND bash "${tavik_tests}/docs/man_page_messages_test.sh"
  "${PROJECT_SOURCE_DIR}/man/tavik-serial.1" "${PROJECT_SOURCE_DIR}/docs/troubleshooting.md")
set_tests_properties(man_page_messages PROPERTIES LABELS docs SKIP_RETURN_CODE 77)

# The checks below change this machine, and a plain configure leaves them
# out (TAVIK_MACHINE_CHECKS in the top CMakeLists.txt).
if(NOT TAVIK_MACHINE_CHECKS)
  return()
endif()

# Guests: each firmware boots twice, on the sample tables' structures and
# with a base board serial that cannot be read. The amd64 firmwares boot this
# build's binary; the arm64 one boots TAVIK_ARM64_GUEST_BINARY, the
# arm64 release build's (the release preset names it).
if(NOT CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(TAVIK_ARM64_GUEST_BINARY "" CACHE FILEPATH "The arm64 release binary that the arm64 guests boot")
  set(tavik_guests_work "${CMAKE_BINARY_DIR}/guests")
  foreach(arch amd64 arm64)
    if(arch STREQUAL amd64)
      set(tool "$<TARGET_FILE:tavik-serial>")
    else()
      set(tool "${TAVIK_ARM64_GUEST_BINARY}")
    endif()
    add_test(NAME guests-prepare-${arch}
      COMMAND bash "${tavik_tests}/guests/prepare-guest.sh" ${arch} "${tool}" "${tavik_guests_work}")
    set_tests_properties(guests-prepare-${arch} PROPERTIES
      LABELS guests FIXTURES_SETUP guests-${arch} SKIP_RETURN_CODE 77)
  endforeach()
  # FIRMWARE ANCHOR ARCH: the entry point each firmware publishes.
  set(tavik_guests seabios _SM_ amd64 ovmf _SM3_ amd64 edk2 _SM3_ arm64)
  while(tavik_guests)
    list(POP_FRONT tavik_guests firmware anchor arch)
    foreach(tables complete no-serial)
      add_test(NAME guest-${firmware}-${tables}
        COMMAND bash "${tavik_tests}/guests/guest_test.sh" ${firmware} ${anchor} ${tables} ${arch}
                "${tavik_guests_work}" "${PROJECT_SOURCE_DIR}")
      # A hung guest is stopped by boot-guest.sh after 300 s; the check
      # after it needs little more.
      set_tests_properties(guest-${firmware}-${tables} PROPERTIES
        LABELS guests FIXTURES_REQUIRED guests-${arch} SKIP_RETURN_CODE 77 TIMEOUT 420)
    endforeach()
  endwhile()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/PackagingChecks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ContainerChecks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/PrometheusChecks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/FleetChecks.cmake)

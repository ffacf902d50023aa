# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Writes the source revision header; leaves the file untouched when the
# revision has not changed, so that an unchanged tree does not relink.
set(revision "0000000000000000000000000000000000000000")
if(GIT_EXECUTABLE)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-parse --verify HEAD
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(result EQUAL 0 AND output MATCHES "^[0-9a-f]+$")
    string(LENGTH "${output}" length)
    if(length EQUAL 40)
      set(revision "${output}")
    endif()
  endif()
endif()

set(content "// Generated at build time; do not edit.\n#pragma once\n#define TAVIK_SOURCE_REVISION \"${revision}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
else()
  set(previous "")
endif()
if(NOT previous STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()

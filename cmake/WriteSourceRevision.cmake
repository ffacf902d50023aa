# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Writes the source revision header; leaves the file untouched when the
# revision has not changed, so that an unchanged tree does not relink.
# Forty zero digits stand for sources whose commit is unknown. Beside it,
# COMMIT_TIME_FILE gets the commit's time (seconds since the epoch, empty
# where unknown), which the artefacts made from a build are dated by
# (scripts/build-images.sh).
include("${CMAKE_CURRENT_LIST_DIR}/SourceCommit.cmake")
tavik_source_commit("${SOURCE_DIR}" "${GIT_EXECUTABLE}" revision commit_time)
if(revision STREQUAL "")
  set(revision "0000000000000000000000000000000000000000")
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

file(CONFIGURE OUTPUT "${COMMIT_TIME_FILE}" CONTENT "${commit_time}\n" @ONLY)

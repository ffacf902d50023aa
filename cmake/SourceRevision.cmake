# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The version line carries the git commit of the sources being built: a
# checkout's, or the one a release tarball names (SourceCommit.cmake). The
# revision is looked up at build time, not only at configure time, so that a
# rebuild after a new commit shows the new commit without re-running cmake.
set(TAVIK_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set(TAVIK_REVISION_HEADER "${TAVIK_GENERATED_DIR}/source_revision.h")
set(TAVIK_COMMIT_TIME_FILE "${TAVIK_GENERATED_DIR}/source_commit_time")

include(cmake/SourceCommit.cmake)
find_package(Git QUIET)
tavik_source_commit("${CMAKE_SOURCE_DIR}" "${GIT_EXECUTABLE}" tavik_commit tavik_commit_time tavik_unknown_because)
if(tavik_commit STREQUAL "")
  message(STATUS "tavik-serial: the source revision is unknown: ${tavik_unknown_because}; "
                 "the version line will show forty zero digits")
else()
  message(STATUS "tavik-serial: source revision ${tavik_commit}")
endif()

add_custom_target(tavik_source_revision
  COMMAND "${CMAKE_COMMAND}"
          -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DOUTPUT=${TAVIK_REVISION_HEADER}
          -DCOMMIT_TIME_FILE=${TAVIK_COMMIT_TIME_FILE}
          -DGIT_EXECUTABLE=${GIT_EXECUTABLE}
          -P "${CMAKE_SOURCE_DIR}/cmake/WriteSourceRevision.cmake"
  BYPRODUCTS "${TAVIK_REVISION_HEADER}" "${TAVIK_COMMIT_TIME_FILE}"
  COMMENT "Looking up the source revision"
  VERBATIM)

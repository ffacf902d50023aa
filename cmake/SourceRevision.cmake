# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The version line carries the git commit of the checkout being built. The
# revision is looked up at build time, not only at configure time, so that a
# rebuild after a new commit shows the new commit without re-running cmake.
set(TAVIK_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
set(TAVIK_REVISION_HEADER "${TAVIK_GENERATED_DIR}/source_revision.h")

find_package(Git QUIET)
execute_process(
  COMMAND "${GIT_EXECUTABLE}" rev-parse --verify HEAD
  WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
  RESULT_VARIABLE tavik_git_result OUTPUT_QUIET ERROR_QUIET)
if(NOT GIT_FOUND OR NOT tavik_git_result EQUAL 0)
  message(STATUS "tavik-serial: no git revision found for ${CMAKE_SOURCE_DIR}; "
                 "the version line will show forty zero digits")
endif()

add_custom_target(tavik_source_revision
  COMMAND "${CMAKE_COMMAND}"
          -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DOUTPUT=${TAVIK_REVISION_HEADER}
          -DGIT_EXECUTABLE=${GIT_EXECUTABLE}
          -P "${CMAKE_SOURCE_DIR}/cmake/WriteSourceRevision.cmake"
  BYPRODUCTS "${TAVIK_REVISION_HEADER}"
  COMMENT "Looking up the source revision"
  VERBATIM)

# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# tavik_source_commit(SOURCE_DIR GIT_EXECUTABLE <commit var> <time var>)
#
# The commit the sources in SOURCE_DIR are, and its commit time in seconds
# since the epoch, whichever way they arrived:
# - a release tarball made by `git archive` (scripts/make-release-tarball.sh)
#   carries both in ArchivedRevision.cmake; it is asked first, because a
#   tarball may be unpacked inside some other project's checkout;
# - a checkout of this project answers through git, provided SOURCE_DIR is
#   the top of that checkout and not a folder inside another repository;
# - anything else sets both to "" and the caller decides what unknown means.
# Included by the configure step and by the build-time scripts alike.
function(tavik_source_commit source_dir git out_commit out_time)
  set(commit "")
  set(commit_time "")
  include("${source_dir}/cmake/ArchivedRevision.cmake" OPTIONAL)
  if(TAVIK_ARCHIVED_COMMIT MATCHES "^[0-9a-f]+$" AND TAVIK_ARCHIVED_COMMIT_TIME MATCHES "^[0-9]+$")
    string(LENGTH "${TAVIK_ARCHIVED_COMMIT}" length)
    if(length EQUAL 40)
      set(commit "${TAVIK_ARCHIVED_COMMIT}")
      set(commit_time "${TAVIK_ARCHIVED_COMMIT_TIME}")
    endif()
  elseif(git)
    execute_process(
      COMMAND "${git}" rev-parse --show-toplevel
      WORKING_DIRECTORY "${source_dir}"
      RESULT_VARIABLE result OUTPUT_VARIABLE toplevel
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(result EQUAL 0)
      file(REAL_PATH "${toplevel}" toplevel)
      file(REAL_PATH "${source_dir}" real_source_dir)
    endif()
    if(result EQUAL 0 AND toplevel STREQUAL real_source_dir)
      execute_process(
        COMMAND "${git}" log -1 --format=%H%n%ct
        WORKING_DIRECTORY "${source_dir}"
        RESULT_VARIABLE result OUTPUT_VARIABLE fields
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(result EQUAL 0 AND fields MATCHES "^([0-9a-f]+)\n([0-9]+)$")
        string(LENGTH "${CMAKE_MATCH_1}" length)
        if(length EQUAL 40)
          set(commit "${CMAKE_MATCH_1}")
          set(commit_time "${CMAKE_MATCH_2}")
        endif()
      endif()
    endif()
  endif()
  set(${out_commit} "${commit}" PARENT_SCOPE)
  set(${out_time} "${commit_time}" PARENT_SCOPE)
endfunction()

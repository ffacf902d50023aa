# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# tavik_source_commit(SOURCE_DIR GIT_EXECUTABLE <commit var> <time var> [<reason var>])
#
# The commit the sources in SOURCE_DIR are, and its commit time in seconds
# since the epoch, whichever way they arrived:
# - a release tarball made by `git archive` (scripts/make-release-tarball.sh)
#   carries both in ArchivedRevision.cmake; it is asked first, because a
#   tarball may be unpacked inside some other project's checkout;
# - a checkout of this project answers through git, provided SOURCE_DIR is
#   the top of that checkout and not a folder inside another repository;
# - anything else sets both to "" and the caller decides what unknown means;
#   <reason var> then says why, in git's own words where git refused.
# Included by the configure step and by the build-time scripts alike.
#
# git is told to trust SOURCE_DIR (safe.directory) whoever owns it: root
# building a user's checkout would otherwise be refused ("dubious
# ownership"). That refusal guards against running the hooks and helpers a
# stranger's repository configures; a build of the folder runs its
# CMakeLists.txt anyway, so trusting its git configuration adds nothing.
function(tavik_source_commit source_dir git out_commit out_time)
  set(commit "")
  set(commit_time "")
  set(reason "")
  include("${source_dir}/cmake/ArchivedRevision.cmake" OPTIONAL)
  file(REAL_PATH "${source_dir}" real_source_dir)
  set(git_command "${git}" -c "safe.directory=${real_source_dir}")
  if(TAVIK_ARCHIVED_COMMIT MATCHES "^[0-9a-f]+$" AND TAVIK_ARCHIVED_COMMIT_TIME MATCHES "^[0-9]+$")
    string(LENGTH "${TAVIK_ARCHIVED_COMMIT}" length)
    if(length EQUAL 40)
      set(commit "${TAVIK_ARCHIVED_COMMIT}")
      set(commit_time "${TAVIK_ARCHIVED_COMMIT_TIME}")
    else()
      set(reason "the release tarball's commit ${TAVIK_ARCHIVED_COMMIT} is not a full commit name")
    endif()
  elseif(NOT git)
    set(reason "${source_dir} is no release tarball, and git, which would read a checkout's commit, is not installed")
  else()
    execute_process(
      COMMAND ${git_command} rev-parse --show-toplevel
      WORKING_DIRECTORY "${source_dir}"
      RESULT_VARIABLE result OUTPUT_VARIABLE toplevel ERROR_VARIABLE refusal
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0)
      set(reason "${source_dir} is no release tarball, and git says: ${refusal}")
    else()
      file(REAL_PATH "${toplevel}" toplevel)
      if(NOT toplevel STREQUAL real_source_dir)
        set(reason "${source_dir} is no release tarball, and not the top of a git checkout but a folder inside ${toplevel}")
      else()
        execute_process(
          COMMAND ${git_command} log -1 --format=%H%n%ct
          WORKING_DIRECTORY "${source_dir}"
          RESULT_VARIABLE result OUTPUT_VARIABLE fields ERROR_VARIABLE refusal
          OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
        if(result EQUAL 0 AND fields MATCHES "^([0-9a-f]+)\n([0-9]+)$")
          string(LENGTH "${CMAKE_MATCH_1}" length)
        endif()
        if(result EQUAL 0 AND length EQUAL 40)
          set(commit "${CMAKE_MATCH_1}")
          set(commit_time "${CMAKE_MATCH_2}")
        else()
          set(reason "git cannot name the checkout's commit: ${refusal}${fields}")
        endif()
      endif()
    endif()
  endif()
  set(${out_commit} "${commit}" PARENT_SCOPE)
  set(${out_time} "${commit_time}" PARENT_SCOPE)
  if(ARGC GREATER 4)
    set(${ARGV4} "${reason}" PARENT_SCOPE)
  endif()
endfunction()

# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Run by cpack once it has installed the files into its staging folder and
# before it archives them: every staged file and folder gets the time of
# the commit (SOURCE_DATE_EPOCH, set by CPackProjectConfig.cmake), so that
# no package records when a file happened to be checked out or built.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "" OR NOT IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  return()
endif()
execute_process(
  COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tavik-serial: could not set the staged files' times in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()

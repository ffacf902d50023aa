# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Run by cpack once it has installed the files into its staging folder and
# before it archives them, for every package format. The install rules give
# files explicit modes, but the folders on the way to them (usr, usr/share,
# usr/share/doc/tavik-serial, ...) are made by cpack with the umask of
# whoever runs it: 0700 under umask 077, 0750 under 027. Such a package
# would differ with the builder's umask and install folders that only root
# may enter. Every folder gets 0755, every file 0644, or 0755 when its
# owner may execute it (chmod's X), whatever the umask was.
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  message(FATAL_ERROR "tavik-serial: no staging folder to normalise (${CPACK_TEMPORARY_INSTALL_DIRECTORY})")
endif()
execute_process(
  COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tavik-serial: could not normalise the modes in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()

# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# What the static PIE (TAVIK_STATIC_PIE) carries. Vulnerability scanners and
# packagers see a package, not the libraries linked into its one binary, so
# the build says what they are, from what the link really used:
#
# - the release link writes a linker map, which names every archive member
#   and start file that went into the binary;
# - WriteBillOfMaterials.cmake maps those files to the Debian packages that
#   own them (dpkg -S) and to their source packages and versions
#   (dpkg-query), and writes tavik-serial.spdx.json, the SPDX 2.3 bill of
#   materials, installed beside the copyright file.
#
# A cross build needs nothing more: the toolchain's libraries come from
# Debian's cross packages, which dpkg knows like any other.
set(TAVIK_LINK_MAP "${CMAKE_BINARY_DIR}/packaging/tavik-serial.map")
set(TAVIK_SBOM "${CMAKE_BINARY_DIR}/packaging/tavik-serial.spdx.json")

# The distribution style embeds no library: its libraries are the package's
# dependencies, which the package manager names and updates, so it has no
# bill of materials of its own.
if(TAVIK_STATIC_PIE)
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/packaging")
  # The map is a side file of the link: the binary's bytes stay the same.
  target_link_options(tavik-serial PRIVATE "LINKER:-Map=${TAVIK_LINK_MAP}")
  add_custom_command(OUTPUT "${TAVIK_SBOM}"
    COMMAND "${CMAKE_COMMAND}"
            -DMAP=${TAVIK_LINK_MAP}
            -DSBOM=${TAVIK_SBOM}
            -DVERSION=${PROJECT_VERSION}
            -DHOMEPAGE=${PROJECT_HOMEPAGE_URL}
            -DPROCESSOR=${CMAKE_SYSTEM_PROCESSOR}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DBINARY_DIR=${CMAKE_BINARY_DIR}
            -DGIT_EXECUTABLE=${GIT_EXECUTABLE}
            -P "${CMAKE_SOURCE_DIR}/cmake/WriteBillOfMaterials.cmake"
    DEPENDS tavik-serial "${CMAKE_SOURCE_DIR}/cmake/WriteBillOfMaterials.cmake"
    COMMENT "Listing what the release binary carries"
    VERBATIM)
  add_custom_target(tavik_bill_of_materials ALL DEPENDS "${TAVIK_SBOM}")
  install(FILES "${TAVIK_SBOM}" DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT Runtime)
endif()

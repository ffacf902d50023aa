# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The Debian package: `cpack -G DEB` in a release build folder gives
# tavik-serial_<version>_<arch>.deb from the install rules of Install.cmake.
# (The RPM is built by rpmbuild from tavik-serial.spec.)
set(TAVIK_PACKAGE_MAINTAINER "tavik-serial maintainers <maintainers@tavik-serial.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavik-serial)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TAVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# One package holding the components; the Debian one adds the changelog
# and the lintian overrides.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Runtime Debian)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's architecture is the binary's, which in a cross build is not
# that of the machine building it (CPack would ask that machine's dpkg).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
else()
  message(WARNING "tavik-serial: no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}; "
                  "the package takes the building machine's")
endif()
set(CPACK_DEBIAN_PACKAGE_NAME tavik-serial)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVIK_PACKAGE_MAINTAINER}")
set(TAVIK_HOMEPAGE "https://tavik-serial.example/" CACHE STRING "Home page named by the packages")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAVIK_HOMEPAGE}")
# The binary is linked statically: it needs no other package at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "stable machine serial number from the SMBIOS firmware tables
tavik-serial reads the SMBIOS tables that the firmware publishes under
/sys/firmware/dmi/tables/ and prints a machine serial number that stays the
same across runs and reinstalls: the MD5 digest of the serial numbers of the
base board, the system and the chassis. It can also print the SMBIOS system
UUID, the logical CPU count, or a report for the vendor that combines them.")

# A package built with TAVIK_INSTALL_SETCAP grants the capability when it is
# installed, since a staged install cannot.
if(TAVIK_INSTALL_SETCAP)
  set(TAVIK_INSTALLED_BINARY "${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavik-serial")
  configure_file("${CMAKE_SOURCE_DIR}/packaging/postinst.in" "${CMAKE_BINARY_DIR}/packaging/postinst" @ONLY)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/packaging/postinst")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

# Checked when cpack runs: the build is the static release, and every time
# stamp in the .deb is the time of the commit being packaged (looked up
# then, as the checkout may have moved on since configure time; a
# SOURCE_DATE_EPOCH given by the caller wins).
configure_file("${CMAKE_SOURCE_DIR}/cmake/CPackProjectConfig.cmake.in"
               "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake")
# Nor may the umask of whoever runs cpack show in the package: neither on
# the staged files and folders nor on the members of the archive.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/cmake/NormalizeStagedModes.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/cmake/NormalizePackageModes.cmake")

# What cpack decides when it runs (CPackPerGenerator.cmake): the
# Built-Using field.
set(CPACK_TAVIK_BUILT_USING_FILE "${TAVIK_BUILT_USING_FILE}")

include(CPack)

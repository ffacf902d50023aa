# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Read by cpack for each package format it builds, after the settings of
# Package.cmake (CPackProjectConfig.cmake includes it).

if(CPACK_GENERATOR STREQUAL "DEB")
  # Built-Using names the Debian source packages whose code the static
  # binary holds, with their versions, as dpkg reported them when the
  # binary was linked (BillOfMaterials.cmake).
  if(NOT EXISTS "${CPACK_TAVIK_BUILT_USING_FILE}")
    message(FATAL_ERROR "tavik-serial: ${CPACK_TAVIK_BUILT_USING_FILE} is missing; "
                        "build the whole release tree before packaging it")
  endif()
  include("${CPACK_TAVIK_BUILT_USING_FILE}")
  if(TAVIK_BUILT_USING STREQUAL "")
    message(FATAL_ERROR "tavik-serial: no Built-Using found for the static binary")
  endif()
  # cpack has no setting for this field. It writes each field's value
  # verbatim on its own line, so the field follows the home page's value
  # (a field cpack leaves out when empty: hence the home page is required).
  if(CPACK_DEBIAN_PACKAGE_HOMEPAGE STREQUAL "")
    message(FATAL_ERROR "tavik-serial: TAVIK_HOMEPAGE must name the home page")
  endif()
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CPACK_DEBIAN_PACKAGE_HOMEPAGE}\nBuilt-Using: ${TAVIK_BUILT_USING}")
endif()

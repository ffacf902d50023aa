# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The RPM package: `cpack -G RPM` in a release build folder gives
# tavik-serial-<version>-1.<arch>.rpm from the same install rules as the
# .deb (rpmbuild comes with Debian's rpm package). Included by Package.cmake.

# The architecture the binary is built for, in RPM's names: a cross build
# packages for its target, not for the machine it runs on.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(TAVIK_RPM_ARCHITECTURE x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(TAVIK_RPM_ARCHITECTURE aarch64)
else()
  set(TAVIK_RPM_ARCHITECTURE "${CMAKE_SYSTEM_PROCESSOR}")
endif()

set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_NAME tavik-serial)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_ARCHITECTURE "${TAVIK_RPM_ARCHITECTURE}")
set(CPACK_RPM_PACKAGE_LICENSE Apache-2.0)
set(CPACK_RPM_PACKAGE_GROUP Applications/System)
set(CPACK_RPM_PACKAGE_VENDOR "The tavik-serial authors")
set(CPACK_RPM_PACKAGE_URL "${TAVIK_HOMEPAGE}")
set(CPACK_RPM_PACKAGE_SUMMARY "Stable machine serial number from the SMBIOS firmware tables")
set(CPACK_RPM_PACKAGE_DESCRIPTION
  "tavik-serial reads the SMBIOS tables that the firmware publishes under
/sys/firmware/dmi/tables/ and prints a machine serial number that stays the
same across runs and reinstalls: the MD5 digest of the serial numbers of the
base board, the system and the chassis. It can also print the SMBIOS system
UUID, the logical CPU count, or a report for the vendor that combines them.")
set(CPACK_RPM_PACKAGE_RELOCATABLE OFF)
set(CPACK_PACKAGE_RELOCATABLE OFF)
# The binary is static: it needs nothing, not even the C library, so rpm
# must not make up requirements from its dynamic section.
set(CPACK_RPM_PACKAGE_AUTOREQ OFF)

# Owners and modes come from the file list, never from the staged files,
# whose modes follow the umask of whoever runs cpack.
set(CPACK_RPM_DEFAULT_USER root)
set(CPACK_RPM_DEFAULT_GROUP root)
set(CPACK_RPM_DEFAULT_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(CPACK_RPM_DEFAULT_DIR_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(tavik_rpm_binary "${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavik-serial")
set(tavik_rpm_doc "${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/tavik-serial")
# With the capability option the package grants the capability as a file
# attribute that rpm sets when it installs the file; no script runs.
if(TAVIK_INSTALL_SETCAP)
  set(tavik_rpm_binary_entry "%attr(0755,root,root) %caps(${TAVIK_FILE_CAPABILITY}) ${tavik_rpm_binary}")
else()
  set(tavik_rpm_binary_entry "%attr(0755,root,root) ${tavik_rpm_binary}")
endif()
set(CPACK_RPM_USER_FILELIST
  "${tavik_rpm_binary_entry}"
  "%license ${tavik_rpm_doc}/copyright"
  "%doc ${tavik_rpm_doc}/tavik-serial.spdx.json"
  "%doc ${tavik_rpm_doc}/troubleshooting.md")
# Folders that belong to the system (the filesystem package or the shells).
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1
  /usr/share/bash-completion /usr/share/bash-completion/completions
  /usr/share/zsh /usr/share/zsh/site-functions
  /usr/share/fish /usr/share/fish/vendor_completions.d)

# The changelog: the Debian changelog's entries in RPM's form.
set(TAVIK_RPM_CHANGELOG "${CMAKE_BINARY_DIR}/packaging/rpm-changelog")
file(STRINGS "${CMAKE_SOURCE_DIR}/packaging/changelog" tavik_changelog_lines)
set(tavik_rpm_changelog "")
set(tavik_rpm_entry "")
foreach(line IN LISTS tavik_changelog_lines)
  if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
    set(tavik_rpm_version "${CMAKE_MATCH_1}")
    set(tavik_rpm_entry "")
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND tavik_rpm_entry "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND tavik_rpm_entry "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.+)  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    set(tavik_rpm_who "${CMAKE_MATCH_1}")
    set(tavik_rpm_day "${CMAKE_MATCH_2}")
    set(tavik_rpm_month "${CMAKE_MATCH_3}")
    set(tavik_rpm_year "${CMAKE_MATCH_4}")
    # RPM wants the weekday too; Debian's line has it in front.
    string(REGEX MATCH "  ([A-Z][a-z][a-z]), " tavik_rpm_weekday "${line}")
    set(tavik_rpm_weekday "${CMAKE_MATCH_1}")
    if(tavik_rpm_day LESS 10)
      set(tavik_rpm_day "0${tavik_rpm_day}")
    endif()
    string(APPEND tavik_rpm_changelog
      "* ${tavik_rpm_weekday} ${tavik_rpm_month} ${tavik_rpm_day} ${tavik_rpm_year} ${tavik_rpm_who} - ${tavik_rpm_version}-${CPACK_RPM_PACKAGE_RELEASE}\n"
      "${tavik_rpm_entry}\n")
  endif()
endforeach()
file(CONFIGURE OUTPUT "${TAVIK_RPM_CHANGELOG}" CONTENT "${tavik_rpm_changelog}" @ONLY)
set(CPACK_RPM_CHANGELOG_FILE "${TAVIK_RPM_CHANGELOG}")

# Reproducible: two builds of one commit give the same bytes. Every time
# stamp is SOURCE_DATE_EPOCH (the commit's time, set when cpack runs), the
# build host is a fixed name, and rpm adds no build-id links or debuginfo.
# rpm's own post-install steps are skipped: cpack has stripped the binary
# with the target's strip, and the host's tools would not know a cross
# build's binary.
set(CPACK_RPM_SPEC_INSTALL_POST "%{nil}")
set(CPACK_RPM_SPEC_MORE_DEFINE
"%define packager ${TAVIK_PACKAGE_MAINTAINER}
%define _buildhost reproducible.tavik-serial.example
%define source_date_epoch_from_changelog 0
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none
%define debug_package %{nil}
%define _binary_payload w6.xzdio")
# rpm only lowers time stamps later than SOURCE_DATE_EPOCH; a source file
# older than the commit would keep its own. Every staged file gets the
# commit's time before rpm sees it.
list(APPEND CPACK_PRE_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/cmake/StagedTimesFromCommit.cmake")

# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
cmake_minimum_required(VERSION 3.25)
# Run at build time (cmake -P) after the release link; see
# BillOfMaterials.cmake. Inputs: MAP, SBOM, VERSION, HOMEPAGE, PROCESSOR,
# SOURCE_DIR, BINARY_DIR, GIT_EXECUTABLE.
#
# The output depends only on the commit, its time and the installed
# packages, so that a rebuild of the same commit gives the same bytes.

# The files of other projects that went into the binary: the archives that
# gave at least one member ("archive(member)" lines) and the start files
# loaded whole. Relative paths are this build's own objects and archives.
file(STRINGS "${MAP}" map_lines REGEX "^(LOAD /[^ ]+\\.o|/[^ ]+\\.a\\()")
set(linked_files "")
foreach(line IN LISTS map_lines)
  string(REGEX REPLACE "^LOAD " "" path "${line}")
  string(REGEX REPLACE "\\(.*" "" path "${path}")
  file(REAL_PATH "${path}" path)
  # This build's own objects and archives, should a generator name them
  # by absolute paths.
  cmake_path(IS_PREFIX BINARY_DIR "${path}" NORMALIZE in_build)
  cmake_path(IS_PREFIX SOURCE_DIR "${path}" NORMALIZE in_source)
  if(NOT in_build AND NOT in_source)
    list(APPEND linked_files "${path}")
  endif()
endforeach()
list(REMOVE_DUPLICATES linked_files)
list(SORT linked_files)
if(NOT linked_files)
  message(FATAL_ERROR "tavik-serial: the link map ${MAP} names no library")
endif()

# Which upstream component a linked file belongs to, by its name; the same
# names hold for a native and a cross toolchain.
function(component_of file out)
  get_filename_component(name "${file}" NAME)
  if(name MATCHES "^(lib(c|m|mvec|pthread|dl|rt|c_nonshared)\\.a|[gr]?[Ss]?crt1\\.o|grcrt1\\.o|crt[in]\\.o)$")
    set(${out} glibc PARENT_SCOPE)
  elseif(name MATCHES "^lib(stdc\\+\\+|stdc\\+\\+fs|supc\\+\\+)\\.a$")
    set(${out} libstdc++ PARENT_SCOPE)
  elseif(name MATCHES "^(libgcc(_eh)?\\.a|crt(begin|end)[ST]?\\.o)$")
    set(${out} libgcc PARENT_SCOPE)
  elseif(name MATCHES "^libnettle\\.a$")
    set(${out} nettle PARENT_SCOPE)
  else()
    # A new library needs its licence stated here and in the copyright file
    # before a package may carry it.
    message(FATAL_ERROR "tavik-serial: the release binary links ${file}, whose licence is not recorded; "
                        "add it to WriteBillOfMaterials.cmake and debian/copyright")
  endif()
endfunction()

set(licence_glibc "LGPL-2.1-or-later")
set(licence_libstdc++ "GPL-3.0-or-later WITH GCC-exception-3.1")
set(licence_libgcc "GPL-3.0-or-later WITH GCC-exception-3.1")
set(licence_nettle "LGPL-3.0-or-later OR GPL-2.0-or-later")
set(copyright_glibc "Copyright (C) 1991-2023 Free Software Foundation, Inc. and the contributors to the GNU C Library")
set(copyright_libstdc++ "Copyright (C) 1987-2023 Free Software Foundation, Inc.")
set(copyright_libgcc "Copyright (C) 1987-2023 Free Software Foundation, Inc.")
set(copyright_nettle "Copyright (C) 2001-2022 the authors of nettle")

find_program(dpkg_command dpkg)
find_program(dpkg_query_command dpkg-query)
find_program(rpm_command rpm)

# Owning binary package ("name" or "name:arch"), its version, its source
# package and the source version, of one file.
function(debian_package_of file out_package out_version out_source out_source_version)
  set(package "")
  # Debian's merged /usr: dpkg may know a library under /lib or /usr/lib.
  string(REGEX REPLACE "^/usr/" "/" unmerged "${file}")
  foreach(candidate IN ITEMS "${file}" "${unmerged}")
    execute_process(COMMAND "${dpkg_command}" -S "${candidate}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE owners ERROR_QUIET)
    if(result EQUAL 0)
      # "pkg[:arch][, pkg...]: path" for each matching path; the exact one.
      string(REPLACE "\n" ";" owner_lines "${owners}")
      foreach(owner_line IN LISTS owner_lines)
        string(FIND "${owner_line}" ": ${candidate}" at REVERSE)
        string(LENGTH "${owner_line}" line_length)
        string(LENGTH ": ${candidate}" tail_length)
        math(EXPR expected_at "${line_length} - ${tail_length}")
        if(at GREATER 0 AND at EQUAL expected_at)
          string(SUBSTRING "${owner_line}" 0 ${at} package)
        endif()
      endforeach()
      if(NOT package STREQUAL "")
        break()
      endif()
    endif()
  endforeach()
  if(package MATCHES ",")
    message(FATAL_ERROR "tavik-serial: more than one Debian package owns ${file} (dpkg -S): ${package}")
  endif()
  if(package STREQUAL "")
    # A library built by hand, for example to relink the tool against a
    # changed version: named, but without a Debian version.
    message(WARNING "tavik-serial: no Debian package owns ${file}; the bill of materials names it without a version")
    set(${out_package} "" PARENT_SCOPE)
    set(${out_version} NOASSERTION PARENT_SCOPE)
    return()
  endif()
  execute_process(
    COMMAND "${dpkg_query_command}" -W "-f=\${Version}\n\${source:Package}\n\${source:Version}" "${package}"
    RESULT_VARIABLE result OUTPUT_VARIABLE fields)
  string(REPLACE "\n" ";" fields "${fields}")
  list(LENGTH fields count)
  if(NOT result EQUAL 0 OR NOT count EQUAL 3)
    message(FATAL_ERROR "tavik-serial: dpkg-query found no version of ${package}")
  endif()
  list(GET fields 0 version)
  list(GET fields 1 source)
  list(GET fields 2 source_version)
  set(${out_package} "${package}" PARENT_SCOPE)
  set(${out_version} "${version}" PARENT_SCOPE)
  set(${out_source} "${source}" PARENT_SCOPE)
  set(${out_source_version} "${source_version}" PARENT_SCOPE)
endfunction()

# The same for an RPM distribution, from rpm's database: the owning
# package ("name.arch"), its version ("[epoch:]version-release"), and the
# source package and its version, from the name of its source RPM.
function(rpm_package_of file out_package out_version out_source out_source_version)
  execute_process(
    COMMAND "${rpm_command}" -qf --qf "%{NAME}.%{ARCH}\n%|EPOCH?{%{EPOCH}:}|%{VERSION}-%{RELEASE}\n%{SOURCERPM}\n" "${file}"
    RESULT_VARIABLE result OUTPUT_VARIABLE fields ERROR_QUIET)
  string(REPLACE "\n" ";" fields "${fields}")
  list(LENGTH fields count)
  set(source_rpm "")
  if(result EQUAL 0 AND count GREATER_EQUAL 3)
    list(GET fields 0 package)
    list(GET fields 1 version)
    list(GET fields 2 source_rpm)
  endif()
  if(NOT source_rpm MATCHES "^(.+)-([^-]+-[^-]+)\\.src\\.rpm$")
    message(WARNING "tavik-serial: no RPM package owns ${file}; the bill of materials names it without a version")
    set(${out_package} "" PARENT_SCOPE)
    set(${out_version} NOASSERTION PARENT_SCOPE)
    return()
  endif()
  set(${out_package} "${package}" PARENT_SCOPE)
  set(${out_version} "${version}" PARENT_SCOPE)
  set(${out_source} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${out_source_version} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# A package URL: "+" and other reserved characters of a Debian version
# are percent-encoded.
function(deb_purl name version architecture out)
  string(REPLACE "%" "%25" version "${version}")
  string(REPLACE "+" "%2B" version "${version}")
  string(REPLACE ":" "%3A" version "${version}")
  set(${out} "pkg:deb/debian/${name}@${version}?arch=${architecture}" PARENT_SCOPE)
endfunction()

set(components "")
foreach(file IN LISTS linked_files)
  component_of("${file}" component)
  set(source "")
  set(source_version "")
  if(dpkg_command AND dpkg_query_command)
    set(manager deb)
    debian_package_of("${file}" package version source source_version)
  elseif(rpm_command)
    set(manager rpm)
    rpm_package_of("${file}" package version source source_version)
  else()
    # Neither: the components are still named, without versions.
    message(WARNING "tavik-serial: neither dpkg nor rpm found; the bill of materials names no versions")
    set(manager "")
    set(package "")
    set(version NOASSERTION)
  endif()
  # One component, one source package: an RPM distribution splits the
  # files of one across binary packages (glibc-static, glibc-devel).
  if(component IN_LIST components)
    if(NOT "${source_${component}} ${source_version_${component}}" STREQUAL "${source} ${source_version}")
      message(FATAL_ERROR "tavik-serial: ${component} comes from both ${package_${component}} "
                          "${version_${component}} and ${package} ${version}")
    endif()
    continue()
  endif()
  set(manager_${component} "${manager}")
  list(APPEND components "${component}")
  set(package_${component} "${package}")
  set(version_${component} "${version}")
  set(source_${component} "${source}")
  set(source_version_${component} "${source_version}")
  set(file_${component} "${file}")
endforeach()
list(SORT components)

# The commit and its time (SourceCommit.cmake): the document's name space
# and creation time, so that they follow from the source alone. A
# SOURCE_DATE_EPOCH given by the caller (a Debian build sets it from the
# changelog) wins.
include("${CMAKE_CURRENT_LIST_DIR}/SourceCommit.cmake")
tavik_source_commit("${SOURCE_DIR}" "${GIT_EXECUTABLE}" commit commit_time)
if(commit STREQUAL "")
  set(commit "0000000000000000000000000000000000000000")
endif()
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  if(NOT commit_time STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
  else()
    message(WARNING "tavik-serial: no commit time found; the bill of materials is dated now")
  endif()
endif()
# string(TIMESTAMP) takes SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC)

set(tool_id "SPDXRef-Package-tavik-serial")
# The binary as a whole: its own licence and each distinct one it carries.
set(carried_licences "")
foreach(component IN LISTS components)
  list(APPEND carried_licences "(${licence_${component}})")
endforeach()
list(REMOVE_DUPLICATES carried_licences)
list(JOIN carried_licences " AND " concluded)
set(concluded "Apache-2.0 AND ${concluded}")

include("${CMAKE_CURRENT_LIST_DIR}/SpdxDocument.cmake")
tavik_spdx_document(json "tavik-serial-${VERSION}-${PROCESSOR}"
  "${HOMEPAGE}spdx/tavik-serial-${VERSION}-${PROCESSOR}-${commit}" "${created}" "tavik-serial-build-${VERSION}")

tavik_spdx_own_package(tool "${tool_id}" "${concluded}")
string(JSON tool SET "${tool}" versionInfo "\"${VERSION}\"")
string(JSON tool SET "${tool}" primaryPackagePurpose "\"APPLICATION\"")
string(JSON tool SET "${tool}" downloadLocation "\"NOASSERTION\"")
string(JSON tool SET "${tool}" sourceInfo "\"built for ${PROCESSOR} from git commit ${commit}\"")
set(packages "[]")
string(JSON packages SET "${packages}" 0 "${tool}")
set(relationships "[]")
string(JSON relationships SET "${relationships}" 0
       "{\"spdxElementId\": \"SPDXRef-DOCUMENT\", \"relationshipType\": \"DESCRIBES\", \"relatedSpdxElement\": \"${tool_id}\"}")

set(index 1)
foreach(component IN LISTS components)
  string(REPLACE "+" "plus" id "SPDXRef-Package-${component}")
  set(entry "{}")
  string(JSON entry SET "${entry}" SPDXID "\"${id}\"")
  string(JSON entry SET "${entry}" name "\"${component}\"")
  string(JSON entry SET "${entry}" versionInfo "\"${version_${component}}\"")
  string(JSON entry SET "${entry}" primaryPackagePurpose "\"LIBRARY\"")
  string(JSON entry SET "${entry}" downloadLocation "\"NOASSERTION\"")
  string(JSON entry SET "${entry}" filesAnalyzed false)
  string(JSON entry SET "${entry}" licenseDeclared "\"${licence_${component}}\"")
  string(JSON entry SET "${entry}" licenseConcluded "\"${licence_${component}}\"")
  string(JSON entry SET "${entry}" copyrightText "\"${copyright_${component}}\"")
  if(package_${component} AND manager_${component} STREQUAL rpm)
    string(REGEX REPLACE "\\.[^.]+$" "" binary_name "${package_${component}}")
    string(REGEX MATCH "[^.]+$" binary_architecture "${package_${component}}")
    string(REPLACE "+" "%2B" purl_version "${version_${component}}")
    string(REPLACE ":" "%3A" purl_version "${purl_version}")
    string(REPLACE "+" "%2B" purl_source_version "${source_version_${component}}")
    string(JSON entry SET "${entry}" supplier "\"NOASSERTION\"")
    string(JSON entry SET "${entry}" sourceInfo
           "\"linked from the RPM package ${package_${component}} ${version_${component}}, built from the source package ${source_${component}} ${source_version_${component}}\"")
    string(JSON entry SET "${entry}" externalRefs
           "[{\"referenceCategory\": \"PACKAGE-MANAGER\", \"referenceType\": \"purl\", \"referenceLocator\": \"pkg:rpm/${binary_name}@${purl_version}?arch=${binary_architecture}\"},
             {\"referenceCategory\": \"PACKAGE-MANAGER\", \"referenceType\": \"purl\", \"referenceLocator\": \"pkg:rpm/${source_${component}}@${purl_source_version}?arch=src\"}]")
  elseif(package_${component})
    string(REGEX MATCH "^[^:]+" binary_name "${package_${component}}")
    string(REGEX MATCH ":.+$" binary_architecture "${package_${component}}")
    string(REPLACE ":" "" binary_architecture "${binary_architecture}")
    if(binary_architecture STREQUAL "")
      set(binary_architecture all)
    endif()
    deb_purl("${binary_name}" "${version_${component}}" "${binary_architecture}" binary_purl)
    deb_purl("${source_${component}}" "${source_version_${component}}" source source_purl)
    string(JSON entry SET "${entry}" supplier "\"Organization: Debian\"")
    string(JSON entry SET "${entry}" sourceInfo
           "\"linked from the Debian package ${package_${component}} ${version_${component}}, built from the source package ${source_${component}} ${source_version_${component}}\"")
    string(JSON entry SET "${entry}" externalRefs
           "[{\"referenceCategory\": \"PACKAGE-MANAGER\", \"referenceType\": \"purl\", \"referenceLocator\": \"${binary_purl}\"},
             {\"referenceCategory\": \"PACKAGE-MANAGER\", \"referenceType\": \"purl\", \"referenceLocator\": \"${source_purl}\"}]")
  endif()
  if(NOT package_${component})
    string(JSON entry SET "${entry}" sourceInfo "\"linked from ${file_${component}}, which no package of the system owns\"")
  endif()
  string(JSON packages SET "${packages}" ${index} "${entry}")
  string(JSON relationships SET "${relationships}" ${index}
         "{\"spdxElementId\": \"${tool_id}\", \"relationshipType\": \"STATIC_LINK\", \"relatedSpdxElement\": \"${id}\"}")
  math(EXPR index "${index} + 1")
endforeach()
string(JSON json SET "${json}" packages "${packages}")
string(JSON json SET "${json}" relationships "${relationships}")

file(CONFIGURE OUTPUT "${SBOM}" CONTENT "${json}\n" @ONLY)

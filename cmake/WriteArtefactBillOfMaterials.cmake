# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
cmake_minimum_required(VERSION 3.25)
# Run by scripts/write-bills-of-materials.sh (cmake -P), once for each
# release artefact: writes OUTPUT, the SPDX 2.3 bill of materials published
# beside the artefact. Inputs:
#   OUTPUT     the file to write
#   ARTEFACT   the artefact's file name, which the document describes
#   NAME, VERSION, PURPOSE   what the artefact is
#   PROJECT_VERSION, HOMEPAGE   the project's, for the document's creator
#              and address
#   SOURCE_DIR, GIT_EXECUTABLE   the tree whose commit names and dates the
#              document
#   DEPENDS    a file of the runtime dependencies the package declares, one
#              a line: NAME<tab>DECLARED<tab>PURL; empty or absent for none
#   MANIFEST   an Ansible collection's MANIFEST.json, whose dependencies
#              are the collection's declared ones
#   EMBEDDED   the bill of materials that the artefact carries (the static
#              tarball's): its components and relationships are taken whole
#
# The artefact's own bytes are not in the document: signing an RPM changes
# them, and SHA256SUMS, which covers both, binds each document to its file.
# Like the embedded bill of materials, the output depends only on its
# inputs and the commit, so a rebuild gives the same bytes.

include("${CMAKE_CURRENT_LIST_DIR}/SourceCommit.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/SpdxDocument.cmake")
tavik_source_commit("${SOURCE_DIR}" "${GIT_EXECUTABLE}" commit commit_time)
if(commit STREQUAL "")
  set(commit "0000000000000000000000000000000000000000")
endif()
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "" AND NOT commit_time STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
endif()
string(TIMESTAMP created "%Y-%m-%dT%H:%M:%SZ" UTC)

tavik_spdx_document(json "${ARTEFACT}" "${HOMEPAGE}spdx/${ARTEFACT}-${commit}" "${created}"
  "tavik-serial-write-bills-of-materials-${PROJECT_VERSION}")
set(main_id "SPDXRef-Package-tavik-serial")
if(EMBEDDED)
  # The static binary's own document: the artefact is the binary it
  # describes, with every library it links.
  file(READ "${EMBEDDED}" embedded)
  string(JSON described GET "${embedded}" packages 0 SPDXID)
  if(NOT described STREQUAL main_id)
    message(FATAL_ERROR "tavik-serial: ${EMBEDDED} does not describe ${main_id} first")
  endif()
  string(JSON main GET "${embedded}" packages 0)
  string(JSON packages GET "${embedded}" packages)
  string(JSON relationships GET "${embedded}" relationships)
else()
  # What the project's files are under; what a package links at run time
  # is its dependencies', named below, not part of the artefact.
  tavik_spdx_own_package(main "${main_id}" Apache-2.0)
  set(packages "[]")
  set(relationships
      "[{\"spdxElementId\": \"SPDXRef-DOCUMENT\", \"relationshipType\": \"DESCRIBES\", \"relatedSpdxElement\": \"${main_id}\"}]")
endif()
string(JSON json SET "${json}" packages "${packages}")
string(JSON json SET "${json}" relationships "${relationships}")

string(JSON main SET "${main}" name "\"${NAME}\"")
string(JSON main SET "${main}" versionInfo "\"${VERSION}\"")
string(JSON main SET "${main}" packageFileName "\"${ARTEFACT}\"")
string(JSON main SET "${main}" downloadLocation "\"${HOMEPAGE}releases/${ARTEFACT}\"")
string(JSON main SET "${main}" primaryPackagePurpose "\"${PURPOSE}\"")
string(JSON json SET "${json}" packages 0 "${main}")

# The dependencies as the package declares them: names, and the versions
# it accepts, not the versions a machine will have installed.
set(dependencies "")
if(DEPENDS AND EXISTS "${DEPENDS}")
  file(STRINGS "${DEPENDS}" dependencies)
endif()
if(MANIFEST)
  file(READ "${MANIFEST}" manifest)
  string(JSON declared_count LENGTH "${manifest}" collection_info dependencies)
  if(declared_count GREATER 0)
    math(EXPR last "${declared_count} - 1")
    foreach(member RANGE ${last})
      string(JSON dependency MEMBER "${manifest}" collection_info dependencies ${member})
      string(JSON range GET "${manifest}" collection_info dependencies "${dependency}")
      list(APPEND dependencies "${dependency}\t${dependency}:${range}")
    endforeach()
  endif()
endif()
string(JSON index LENGTH "${json}" packages)
string(JSON relation LENGTH "${json}" relationships)
set(number 1)
foreach(line IN LISTS dependencies)
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields count)
  if(count LESS 2)
    message(FATAL_ERROR "tavik-serial: not a dependency line of ${DEPENDS}: ${line}")
  endif()
  list(GET fields 0 dependency)
  list(GET fields 1 declared)
  set(id "SPDXRef-Dependency-${number}")
  set(entry "{}")
  string(JSON entry SET "${entry}" SPDXID "\"${id}\"")
  string(JSON entry SET "${entry}" name "\"${dependency}\"")
  string(JSON entry SET "${entry}" downloadLocation "\"NOASSERTION\"")
  string(JSON entry SET "${entry}" filesAnalyzed false)
  string(JSON entry SET "${entry}" comment "\"declared by ${ARTEFACT} as: ${declared}\"")
  if(count GREATER 2)
    list(GET fields 2 purl)
    string(JSON entry SET "${entry}" externalRefs
           "[{\"referenceCategory\": \"PACKAGE-MANAGER\", \"referenceType\": \"purl\", \"referenceLocator\": \"${purl}\"}]")
  endif()
  string(JSON json SET "${json}" packages ${index} "${entry}")
  string(JSON json SET "${json}" relationships ${relation}
         "{\"spdxElementId\": \"${main_id}\", \"relationshipType\": \"DEPENDS_ON\", \"relatedSpdxElement\": \"${id}\"}")
  math(EXPR index "${index} + 1")
  math(EXPR relation "${relation} + 1")
  math(EXPR number "${number} + 1")
endforeach()

file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${json}\n" @ONLY)

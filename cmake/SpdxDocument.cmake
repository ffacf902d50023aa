# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# What every SPDX 2.3 bill of materials of the project says alike: the
# binary's (WriteBillOfMaterials.cmake) and those beside each release
# artefact (WriteArtefactBillOfMaterials.cmake). Included by both.

# tavik_spdx_document(<var> NAME NAMESPACE CREATED CREATOR): a document
# with its header alone, as a JSON object.
function(tavik_spdx_document out name namespace created creator)
  set(json "{}")
  string(JSON json SET "${json}" spdxVersion "\"SPDX-2.3\"")
  string(JSON json SET "${json}" dataLicense "\"CC0-1.0\"")
  string(JSON json SET "${json}" SPDXID "\"SPDXRef-DOCUMENT\"")
  string(JSON json SET "${json}" name "\"${name}\"")
  string(JSON json SET "${json}" documentNamespace "\"${namespace}\"")
  string(JSON json SET "${json}" creationInfo "{\"created\": \"${created}\", \"creators\": [\"Tool: ${creator}\"]}")
  set(${out} "${json}" PARENT_SCOPE)
endfunction()

# tavik_spdx_own_package(<var> ID CONCLUDED): the package of the project's
# own work, its declared licence, and CONCLUDED, the licence of what the
# described thing holds.
function(tavik_spdx_own_package out id concluded)
  set(entry "{}")
  string(JSON entry SET "${entry}" SPDXID "\"${id}\"")
  string(JSON entry SET "${entry}" name "\"tavik-serial\"")
  string(JSON entry SET "${entry}" filesAnalyzed false)
  string(JSON entry SET "${entry}" licenseDeclared "\"Apache-2.0\"")
  string(JSON entry SET "${entry}" licenseConcluded "\"${concluded}\"")
  string(JSON entry SET "${entry}" copyrightText "\"Copyright 2026 The tavik-serial authors\"")
  string(JSON entry SET "${entry}" supplier "\"Organization: The tavik-serial authors\"")
  set(${out} "${entry}" PARENT_SCOPE)
endfunction()

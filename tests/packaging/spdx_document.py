#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
"""Reads an SPDX 2.3 JSON document published beside a release artefact.

    python3 spdx_document.py DOCUMENT ARTEFACT

Fails, saying why, unless DOCUMENT holds what SPDX 2.3 requires of a
document and of each package, every relationship joins elements the
document defines, and the document DESCRIBES one package whose file name
is ARTEFACT. Prints the names of the packages that package is related to
(what it depends on or links), one a line, sorted.
"""
import json
import re
import sys

document_path, artefact = sys.argv[1], sys.argv[2]
problems = []
try:
    with open(document_path, encoding="utf-8") as stream:
        document = json.load(stream)
except (OSError, ValueError) as error:
    sys.exit(f"not a JSON document: {error}")

for field, expected in (("spdxVersion", "SPDX-2.3"), ("dataLicense", "CC0-1.0"), ("SPDXID", "SPDXRef-DOCUMENT")):
    if document.get(field) != expected:
        problems.append(f"{field} is {document.get(field)!r}, not {expected!r}")
for field in ("name", "documentNamespace"):
    if not isinstance(document.get(field), str) or not document[field]:
        problems.append(f"no {field}")
if not re.match(r"^[a-z]+://[^#\s]+$", document.get("documentNamespace", "")):
    problems.append("the documentNamespace is no URI without a fragment")
creation = document.get("creationInfo", {})
if not re.match(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$", creation.get("created", "")):
    problems.append("creationInfo.created is no UTC time stamp")
if not creation.get("creators") or not all(re.match(r"^(Tool|Organization|Person): .", c) for c in creation["creators"]):
    problems.append("creationInfo.creators names no tool, organisation or person")

packages = {}
for package in document.get("packages", []):
    identifier = package.get("SPDXID", "")
    if not re.match(r"^SPDXRef-[A-Za-z0-9.-]+$", identifier):
        problems.append(f"a package's SPDXID is {identifier!r}")
    if identifier in packages:
        problems.append(f"two packages are {identifier}")
    for field in ("name", "downloadLocation"):
        if not package.get(field):
            problems.append(f"{identifier} has no {field}")
    packages[identifier] = package

described = []
related = []
for relationship in document.get("relationships", []):
    source, kind, target = (relationship.get(k) for k in ("spdxElementId", "relationshipType", "relatedSpdxElement"))
    for element in (source, target):
        if element != "SPDXRef-DOCUMENT" and element not in packages:
            problems.append(f"a relationship names {element!r}, which the document does not define")
    if source == "SPDXRef-DOCUMENT" and kind == "DESCRIBES":
        described.append(target)
    else:
        related.append((source, target))
if len(described) != 1:
    problems.append(f"the document describes {len(described)} packages, not one")
elif packages.get(described[0], {}).get("packageFileName") != artefact:
    problems.append(f"the package it describes is not the file {artefact}")

if problems:
    sys.exit("\n".join(problems))
names = sorted(packages[target]["name"] for source, target in related if source == described[0] and target in packages)
print("\n".join(names))

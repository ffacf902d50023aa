#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# What the static PIE carries is said everywhere it must be: its copyright
# file (packaging/static-pie.copyright) and the SPDX bill of materials name
# every library the link really used, with the licences of those libraries
# and the versions dpkg reports for them now. The libraries are read here
# from the linker map of the static link, independently of the build's own
# reading.
#
#   bash tests/packaging/bill_of_materials_test.sh BUILD_DIR
#
# Works for a native and a cross build alike.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

build=${1:?usage: bill_of_materials_test.sh BUILD_DIR}
map="$build/packaging/tavik-serial.map"
sbom="$build/packaging/tavik-serial.spdx.json"

echo "== what the binary carries ($build)"
[[ -f "$map" ]] || { fail "linker map of the release link" "$map missing"; finish; exit; }

# The other projects' files that went into the binary: archives that gave
# a member, and start files loaded whole.
linked_files=$(
  {
    grep -oE '^/[^ (]+\.a\(' "$map" | sed 's/($//'
    grep -oE '^LOAD /[^ ]+\.o$' "$map" | sed 's/^LOAD //'
  } | xargs -r realpath | grep -v -e "^$(realpath "$build")/" -e "^$repo/" | LC_ALL=C sort -u
)
if [[ "$linked_files" == *libc.a* && "$linked_files" == *libnettle.a* ]]; then
  pass "the map names the C library and nettle"
else
  fail "the map names the C library and nettle" "$linked_files"
fi

# Owning package of each file, and its version.
# The licence is the project's, known here by the package's name.
declare -A licence_of=(
  [glibc]="LGPL-2.1-or-later"
  [libstdc++]="GPL-3.0-or-later WITH GCC-exception-3.1"
  [libgcc]="GPL-3.0-or-later WITH GCC-exception-3.1"
  [nettle]="LGPL-3.0-or-later OR GPL-2.0-or-later"
)
declare -A version_of=()
for file in $linked_files; do
  owner=$(dpkg -S "$file" 2>/dev/null | grep -F ": $file" | head -n1 | sed 's/: .*//')
  [[ -n "$owner" ]] || owner=$(dpkg -S "${file#/usr}" 2>/dev/null | grep -F ": ${file#/usr}" | head -n1 | sed 's/: .*//')
  if [[ -z "$owner" ]]; then
    fail "a Debian package owns $file"
    continue
  fi
  case "${owner%%:*}" in
    libc6-dev | libc6-dev-*-cross) component=glibc ;;
    libstdc++-*-dev | libstdc++-*-dev-*-cross) component=libstdc++ ;;
    libgcc-*-dev | libgcc-*-dev-*-cross) component=libgcc ;;
    nettle-dev) component=nettle ;;
    *) fail "$file belongs to a known component" "owned by $owner"; continue ;;
  esac
  version_of[$component]=$(dpkg-query -W -f='${Version}' "$owner")
done
components=$(printf '%s\n' "${!version_of[@]}" | LC_ALL=C sort)
expect_equal "the binary holds glibc, libgcc, libstdc++ and nettle" \
  "$(printf '%s\n' glibc libgcc libstdc++ nettle)" "$components"

# The copyright file: each component with its licence (the SPDX summary in
# its comment) and the licence paragraphs in Debian's short names.
copyright="$repo/packaging/static-pie.copyright"
for component in $components; do
  if grep -qxF " $component: ${licence_of[$component]};" "$copyright" ||
    grep -qxF " $component: ${licence_of[$component]}." "$copyright"; then
    pass "copyright file: $component under ${licence_of[$component]}"
  else
    fail "copyright file: $component under ${licence_of[$component]}"
  fi
done
for paragraph in "Apache-2.0" "LGPL-2.1+" "LGPL-3+" "GPL-2+" "GPL-3+ with GCC-exception-3.1 exception"; do
  if grep -qxF "License: $paragraph" "$copyright"; then pass "copyright file: licence text $paragraph"; else fail "copyright file: licence text $paragraph"; fi
done

# The SPDX document: its required fields, and one package per component
# with the version dpkg reports and the component's licence.
# The commit is that of the sources the build was made from: the one a
# release tarball names, or the checkout's. The document is dated with
# SOURCE_DATE_EPOCH when the build had one (a Debian build takes the
# changelog's date; pass the same here), else with the commit's time.
sources=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
archived() { sed -n "s/^set(TAVIK_ARCHIVED_$1 \"\([0-9a-f]*\)\")\$/\1/p" "$sources/cmake/ArchivedRevision.cmake"; }
commit=$(archived COMMIT)
commit_time=$(archived COMMIT_TIME)
if [[ -z "$commit" ]]; then
  commit=$(git -C "$sources" rev-parse HEAD)
  commit_time=$(git -C "$sources" log -1 --format=%ct)
fi
created=$(TZ=UTC date -d "@${SOURCE_DATE_EPOCH:-$commit_time}" '+%Y-%m-%dT%H:%M:%SZ')
expected_components=$(for component in $components; do
  printf '%s\t%s\t%s\n' "$component" "${version_of[$component]}" "${licence_of[$component]}"
done)
report=$(python3 - "$sbom" "$commit" "$created" "$expected_components" <<'EOF'
import json, re, sys

path, commit, created, expected = sys.argv[1:5]
problems = []
def check(ok, what):
    if not ok:
        problems.append(what)

try:
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
except (OSError, ValueError) as e:
    print(f"not valid JSON: {e}")
    sys.exit(0)

check(doc.get("spdxVersion") == "SPDX-2.3", "spdxVersion is SPDX-2.3")
check(doc.get("dataLicense") == "CC0-1.0", "dataLicense is CC0-1.0")
check(doc.get("SPDXID") == "SPDXRef-DOCUMENT", "SPDXID is SPDXRef-DOCUMENT")
check(isinstance(doc.get("name"), str) and doc["name"], "document name")
namespace = doc.get("documentNamespace", "")
check(re.match(r"^[a-z]+://", namespace) and "#" not in namespace, "documentNamespace is a URI")
check(commit in namespace, "documentNamespace names the commit")
info = doc.get("creationInfo", {})
check(info.get("created") == created, f"created is the commit time or SOURCE_DATE_EPOCH: {created}")
check(isinstance(info.get("creators"), list) and info["creators"]
      and all(re.match(r"^(Tool|Organization|Person): .+", c) for c in info["creators"]), "creators")

packages = {p.get("name"): p for p in doc.get("packages", [])}
ids = {p.get("SPDXID") for p in doc.get("packages", [])}
for p in doc.get("packages", []):
    for field in ("SPDXID", "name", "downloadLocation", "versionInfo", "licenseDeclared",
                  "licenseConcluded", "copyrightText"):
        check(field in p, f"package {p.get('name')} has {field}")
    check(re.match(r"^SPDXRef-[A-Za-z0-9.-]+$", p.get("SPDXID", "")), f"package {p.get('name')} SPDXID")

tool = packages.get("tavik-serial", {})
check(tool.get("licenseDeclared") == "Apache-2.0", "tavik-serial is Apache-2.0")
relationships = {(r.get("spdxElementId"), r.get("relationshipType"), r.get("relatedSpdxElement"))
                 for r in doc.get("relationships", [])}
check(("SPDXRef-DOCUMENT", "DESCRIBES", tool.get("SPDXID")) in relationships, "the document describes tavik-serial")
for r in relationships:
    check(r[0] in ids | {"SPDXRef-DOCUMENT"} and r[2] in ids, f"relationship {r} refers to known elements")

wanted = {}
for line in expected.splitlines():
    name, version, licence = line.split("\t")
    wanted[name] = (version, licence)
check(set(packages) == {"tavik-serial"} | set(wanted),
      f"packages are tavik-serial and {sorted(wanted)}, not {sorted(packages)}")
for name, (version, licence) in wanted.items():
    p = packages.get(name, {})
    check(p.get("versionInfo") == version, f"{name} version {version}, not {p.get('versionInfo')}")
    check(p.get("licenseDeclared") == licence, f"{name} licence {licence}, not {p.get('licenseDeclared')}")
    check((tool.get("SPDXID"), "STATIC_LINK", p.get("SPDXID")) in relationships, f"tavik-serial links {name}")
print("\n".join(problems))
EOF
)
expect_equal "SPDX document: valid JSON in the SPDX 2.3 shape, every linked library with dpkg's version" "" "$report"

finish

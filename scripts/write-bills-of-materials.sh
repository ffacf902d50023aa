#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Writes, beside every release artefact in DIR, ARTEFACT.spdx.json: an SPDX
# 2.3 bill of materials that names the artefact (docs/bill-of-materials.md).
#
#   bash scripts/write-bills-of-materials.sh DIR
#
# What each says comes from the artefact itself, read by its own tool:
# - a static tarball: the bill of materials its binary's build wrote and
#   the tarball carries, every library linked into it;
# - a Debian package or an RPM: tavik-serial and the runtime dependencies
#   the package declares (dpkg-deb's Pre-Depends and Depends, rpm's
#   Requires but rpm's own format features, rpmlib()), as declared: the
#   libraries are the distribution's, in the versions each machine has;
# - the Ansible collection: the collections its manifest depends on;
# - a source artefact (the source tarball, the Debian source package's
#   files, the source RPM): tavik-serial's sources alone, which carry no
#   other project's code.
# The documents are dated and named by the commit of this script's tree
# (or SOURCE_DATE_EPOCH), so the same artefacts give the same bytes.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$repo/scripts/lib/release-artefacts.sh"
source "$repo/scripts/lib/identity.sh"
dir=${1:?usage: write-bills-of-materials.sh DIR}
dir=$(cd "$dir" && pwd)
homepage=$(project_identity "$repo" homepage)
project_version=$(project_identity "$repo" version)
mapfile -t artefacts < <(release_artefacts "$dir")
((${#artefacts[@]})) || { echo "no release artefact in $dir" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tavik-bills.XXXXXX")
trap 'rm -rf "$work"' EXIT

# rpm_field RPM FORMAT: a header field; a signature whose key rpm lacks is
# no concern here.
rpm_field() { rpm -qp --qf "$2" "$1" 2>/dev/null; }

for artefact in "${artefacts[@]}"; do
  file="$dir/$artefact"
  depends="$work/depends"
  : >"$depends"
  extra=()
  case $artefact in
    *.src.rpm)
      name=$(rpm_field "$file" '%{NAME}') version=$(rpm_field "$file" '%{VERSION}-%{RELEASE}') purpose=SOURCE ;;
    *.rpm)
      name=$(rpm_field "$file" '%{NAME}') version=$(rpm_field "$file" '%{VERSION}-%{RELEASE}') purpose=APPLICATION
      rpm -qp --requires "$file" 2>/dev/null | grep -v '^rpmlib(' | awk '{ print $1 "\t" $0 }' >"$depends" || true ;;
    *.deb)
      name=$(dpkg-deb -f "$file" Package) version=$(dpkg-deb -f "$file" Version) purpose=APPLICATION
      { dpkg-deb -f "$file" Pre-Depends; dpkg-deb -f "$file" Depends; } | tr ',' '\n' | sed 's/^ *//; s/ *$//; /^$/d' |
        while read -r clause; do
          package=${clause%% *} package=${package%%:*}
          printf '%s\t%s\tpkg:deb/debian/%s\n' "$package" "$clause" "$package"
        done >"$depends" ;;
    *-linux.tar.gz)
      name=tavik-serial version=${artefact#tavik-serial-} version=${version%-*-linux.tar.gz} purpose=APPLICATION
      tar -xzOf "$file" "${artefact%.tar.gz}/share/doc/tavik-serial/tavik-serial.spdx.json" >"$work/embedded.spdx.json"
      extra=(-DEMBEDDED="$work/embedded.spdx.json") ;;
    tavik_serial-fleet-*.tar.gz)
      name=tavik_serial.fleet version=${artefact#tavik_serial-fleet-} version=${version%.tar.gz} purpose=OTHER
      tar -xzOf "$file" MANIFEST.json >"$work/MANIFEST.json"
      extra=(-DMANIFEST="$work/MANIFEST.json") ;;
    tavik-serial-*.tar.gz | tavik-serial_*.dsc | tavik-serial_*.tar.gz | tavik-serial_*.tar.xz)
      name=tavik-serial purpose=SOURCE
      version=${artefact#tavik-serial[-_]} version=${version%.tar.*} version=${version%.dsc}
      version=${version%.orig} version=${version%.debian} ;;
    *) echo "write-bills-of-materials.sh: $artefact is no artefact this script knows" >&2; exit 1 ;;
  esac
  [[ -n "$name" && -n "$version" ]] || { echo "write-bills-of-materials.sh: $artefact names no package and version" >&2; exit 1; }
  cmake -DOUTPUT="$file.spdx.json" -DARTEFACT="$artefact" -DNAME="$name" -DVERSION="$version" -DPURPOSE="$purpose" \
    -DPROJECT_VERSION="$project_version" -DHOMEPAGE="$homepage" -DSOURCE_DIR="$repo" -DGIT_EXECUTABLE="$(command -v git || true)" -DDEPENDS="$depends" \
    "${extra[@]}" -P "$repo/cmake/WriteArtefactBillOfMaterials.cmake"
done
echo "$dir: ${#artefacts[@]} bills of materials"

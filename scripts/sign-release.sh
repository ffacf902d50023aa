#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Finishes a release in DIR, which holds every artefact (the make- scripts'
# output, the Debian packages and source package copied beside it), with
# the release key (scripts/lib/signing.sh, docs/releasing.md), in the order
# in which nothing signed changes after:
#
#   1. rpmsign signs the RPMs and the source RPM, changing their bytes;
#   2. a bill of materials beside every artefact (write-bills-of-materials.sh);
#   3. SHA256SUMS over the final bytes of both (write-checksums.sh);
#   4. SHA256SUMS.asc, its detached ASCII-armoured signature, and
#      tavik-serial-VERSION.tar.gz.asc, the source tarball's, which
#      debian/watch has uscan check.
#
#   TAVIK_RELEASE_KEY=FINGERPRINT bash scripts/sign-release.sh DIR
#
# Without a key that can sign, it stops before changing any artefact, and
# a SHA256SUMS that an earlier step left in DIR is removed first: what a
# user finds beside a release's artefacts is signed, or not there at all.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$repo/scripts/lib/signing.sh"
source "$repo/scripts/lib/release-artefacts.sh"
dir=${1:?usage: TAVIK_RELEASE_KEY=FINGERPRINT sign-release.sh DIR}
dir=$(cd "$dir" && pwd)

rm -f "$dir/SHA256SUMS" "$dir"/*.asc
if ! require_release_key; then
  echo "sign-release.sh: $dir is not a release: nothing was signed, and it holds no SHA256SUMS" >&2
  exit 1
fi
# A step that fails takes the unsigned list with it.
trap 'rm -f "$dir/SHA256SUMS" "$dir"/*.asc' ERR

shopt -s nullglob
rpms=("$dir"/*.rpm)
if ((${#rpms[@]})); then
  echo "== rpmsign: ${#rpms[@]} RPMs"
  sign_rpms "${rpms[@]}"
fi
bash "$repo/scripts/write-bills-of-materials.sh" "$dir"
bash "$repo/scripts/write-checksums.sh" "$dir"
for tarball in "$dir"/tavik-serial-*.tar.gz; do
  # The static tarballs are listed in SHA256SUMS; the source tarball is
  # what uscan downloads alone.
  [[ "$tarball" == *-linux.tar.gz ]] && continue
  sign_detached "$tarball"
done
sign_detached "$dir/SHA256SUMS"
echo "$dir: signed with $TAVIK_RELEASE_KEY"

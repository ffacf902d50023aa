#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# One SHA256SUMS for the whole release, made as docs/packaging.md says: the
# Debian packages copied beside the RPMs, the tarballs and the collection,
# then scripts/write-checksums.sh. A user who downloads only one artefact
# checks it with `sha256sum -c SHA256SUMS --ignore-missing`, so each
# artefact, alone in a folder with SHA256SUMS, must be checked and found
# good there.
#
#   bash tests/packaging/release_checksums_test.sh RELEASE_DIR ARTEFACT_DIR...
#
# RELEASE_DIR is emptied and filled; each ARTEFACT_DIR gives its release
# artefacts (the RPM folder, the Debian packages' folders).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

release=${1:?usage: release_checksums_test.sh RELEASE_DIR ARTEFACT_DIR...}
shift
assemble_release "$release" "$@" || exit 1

echo "== the release's SHA256SUMS ($release)"
expect_success "write-checksums.sh over the whole release" bash "$repo/scripts/write-checksums.sh" "$release"
shopt -s nullglob
artefacts=("$release"/*.{tar.gz,tar.xz,rpm,deb,dsc})
debs=("$release"/*.deb)
((${#debs[@]})) && pass "the release holds Debian packages" || fail "the release holds Debian packages"
alone=$(mktemp -d /tmp/tavik-checksums-test.XXXXXX)
trap 'rm -rf "$alone"' EXIT
for artefact in "${artefacts[@]}"; do
  name=$(basename "$artefact")
  rm -rf "${alone:?}"/* && cp "$artefact" "$release/SHA256SUMS" "$alone/"
  expect_equal "$name, downloaded alone, checks against SHA256SUMS" "$name: OK" \
    "$(cd "$alone" && sha256sum -c SHA256SUMS --ignore-missing 2>&1)"
done
finish

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Stage 45: the Debian source package of HEAD's release tarball built as
# Debian's build daemons build it, in fresh chroots of bookworm and sid,
# by an ordinary user, with its tests; then each release's lintian,
# piuparts and the autopkgtest on the result (tests/packaging/buildd_test.sh,
# docs/packaging.md). The chroots are kept for the day in
# /var/cache/tavik-serial-buildd. Needs root and the Debian archive.
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
checks="$repo/tests/packaging"
folder="$repo/build/buildd"

tarball=$(bash "$checks/make_release_tarball.sh" "$folder/tarball/x.tar.gz" | tail -n 1) || exit 1
# The source package alone, as an upload carries it: no build requirement
# of the binary packages is needed to make it.
bash "$checks/build_debian_packages.sh" "$tarball" "$folder/source" -S -d >"$folder/source.log" 2>&1 || {
  cat "$folder/source.log"
  exit 1
}
dsc=$(ls "$folder"/source/packages/*.dsc)

status=0
for release in bookworm sid; do
  start=$SECONDS
  bash "$checks/buildd_test.sh" "$release" "$dsc" "$folder/$release"
  result=$?
  echo "== $release: $((SECONDS - start)) s"
  ((result == 0 || result == 77)) || status=1
done
exit "$status"

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Makes the release tarball of a commit with `git archive`:
# tavik-serial-VERSION.tar.gz, everything under tavik-serial-VERSION/, the
# version being the one CMakeLists.txt names at that commit.
#
#   bash scripts/make-release-tarball.sh [COMMIT [OUTPUT_DIR]]
#
# COMMIT defaults to HEAD, OUTPUT_DIR to the current folder; prints the
# tarball's path. Only the commit counts: changes not committed take no
# part. The same commit gives the same bytes, whoever makes it, wherever and
# whenever: git stamps every member with the commit's time, the modes are
# fixed here rather than taken from the user's configuration, and gzip
# writes neither a name nor a time. The tarball names its commit
# (cmake/ArchivedRevision.cmake), so that a build of it does too.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit=$(git -C "$repo" rev-parse --verify "${1:-HEAD}^{commit}")
output_dir=$(cd "${2:-.}" && pwd)

version=$(git -C "$repo" show "$commit:CMakeLists.txt" |
  sed -n 's/^project(tavik-serial VERSION \([0-9.]*\) .*/\1/p')
[[ -n "$version" ]] || { echo "no project version in CMakeLists.txt at $commit" >&2; exit 1; }
name="tavik-serial-$version"

# A commit, not a tree, so that the time stamps are the commit's; tar.umask
# pinned, as a user's configuration could otherwise change the modes.
git -C "$repo" -c tar.umask=0022 -c core.autocrlf=false archive --format=tar --prefix="$name/" "$commit" |
  gzip -9n >"$output_dir/$name.tar.gz.part"
mv "$output_dir/$name.tar.gz.part" "$output_dir/$name.tar.gz"
echo "$output_dir/$name.tar.gz"

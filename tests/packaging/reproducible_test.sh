#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Two release builds of the same commit, from two clones in different
# folders, built one after the other under a different umask and time zone,
# give byte-identical binaries and Debian packages; neither binary holds a
# path of the folder it was built in, and every time stamp in the package is
# the commit's.
#
#   bash tests/packaging/reproducible_test.sh [REPO]
#
# Builds the commit checked out in REPO (default: this checkout); changes
# not yet committed take no part.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

repo=${1:-$(cd "$here/../.." && pwd)}
commit=$(git -C "$repo" rev-parse HEAD)
commit_time=$(git -C "$repo" log -1 --format=%ct "$commit")
work=$(mktemp -d /tmp/tavik-reproducible-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== reproducible release builds of $commit"

# build_release SOURCE BUILD: clones the commit into SOURCE, builds the
# release binary in BUILD and packages it there. SOURCE_DATE_EPOCH is left
# for the build to find on its own.
build_release() {
  local source=$1 build=$2
  git clone -q --no-hardlinks "$repo" "$source" &&
    git -C "$source" checkout -q --detach "$commit" &&
    env -u SOURCE_DATE_EPOCH cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    env -u SOURCE_DATE_EPOCH cmake --build "$build" >/dev/null &&
    (cd "$build" && env -u SOURCE_DATE_EPOCH cpack -G DEB >/dev/null)
}

first_source="$work/first/tavik-serial"
first_build="$work/first/tavik-serial/build/release"
second_source="$work/another-folder/checkout-2"
second_build="$work/another-folder/out"

if output=$( (umask 022; TZ=UTC build_release "$first_source" "$first_build") 2>&1); then
  pass "first build, in $first_source"
else
  fail "first build, in $first_source" "$output"
fi
# Different times: the second build starts after the first ended, and its
# clone's files are newer.
sleep 2
if output=$( (umask 002; TZ=Pacific/Auckland build_release "$second_source" "$second_build") 2>&1); then
  pass "second build, in $second_source"
else
  fail "second build, in $second_source" "$output"
fi

# compare NAME FIRST SECOND: the two files have the same bytes.
compare() {
  if [[ -f "$2" && -f "$3" ]] && cmp -s "$2" "$3"; then
    pass "$1 identical ($(sha256sum <"$2" | cut -c1-16))"
  else
    fail "$1 identical" "$(cmp "$2" "$3" 2>&1)" "$(ls -l "$2" "$3" 2>&1)"
  fi
}
compare "binary" "$first_build/src/tavik-serial" "$second_build/src/tavik-serial"
first_deb=$(ls "$first_build"/tavik-serial_*.deb 2>/dev/null)
second_deb=$(ls "$second_build"/tavik-serial_*.deb 2>/dev/null)
compare "Debian package" "$first_deb" "$second_deb"

# The source and build folders must not leak into the binary, whatever
# reaches it (__FILE__, std::source_location, debug or note sections).
for build in "$first_build" "$second_build"; do
  leaks=$(strings -a "$build/src/tavik-serial" | grep -F -e "$work" | head -n3)
  expect_equal "no build path inside $build/src/tavik-serial" "" "$leaks"
done
if readelf -n "$first_build/src/tavik-serial" | grep -q 'Build ID: [0-9a-f]\{40\}'; then
  pass "binary carries a sha1 build id"
else
  fail "binary carries a sha1 build id" "$(readelf -n "$first_build/src/tavik-serial")"
fi
expect_equal "version line names the commit" "tavik-serial $("$first_build/src/tavik-serial" -V | cut -d' ' -f2) $commit" \
  "$("$first_build/src/tavik-serial" -V)"

# Every member of the package and of its two archives dates from the commit.
if [[ -f "$first_deb" ]]; then
  stamp=$(TZ=UTC date -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')
  archive_stamp=$(TZ=UTC date -d "@$commit_time" '+%b %-d %H:%M %Y')
  other_times=$(
    {
      dpkg-deb --fsys-tarfile "$first_deb" | TZ=UTC tar -tv --full-time | awk '{print $4, $5}' | grep -vxF "$stamp"
      dpkg-deb --ctrl-tarfile "$first_deb" | TZ=UTC tar -tv --full-time | awk '{print $4, $5}' | grep -vxF "$stamp"
      TZ=UTC ar tv "$first_deb" | awk '{print $4, $5, $6, $7}' | grep -vxF "$archive_stamp"
    } | sort -u
  )
  expect_equal "every time stamp in the package is the commit's ($stamp UTC)" "" "$other_times"
fi

finish

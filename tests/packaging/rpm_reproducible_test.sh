#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Two release builds of the same commit, from two clones in different
# folders, under different umasks and time zones, give byte-identical RPM
# packages, and so does packaging the first build again under a third
# umask; every time stamp in the package is the commit's.
#
#   bash tests/packaging/rpm_reproducible_test.sh [REPO]
#
# Builds the commit checked out in REPO (default: this checkout); changes
# not yet committed take no part.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

repo=${1:-$(cd "$here/../.." && pwd)}
commit=$(git -C "$repo" rev-parse HEAD)
commit_time=$(git -C "$repo" log -1 --format=%ct "$commit")
work=$(mktemp -d /tmp/tavik-rpm-reproducible-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== reproducible RPM packages of $commit"

# build_release SOURCE BUILD: clones the commit into SOURCE and builds the
# release in BUILD. package BUILD OUT: packages that build into OUT.
# SOURCE_DATE_EPOCH is left for the build to find on its own.
build_release() {
  git clone -q --no-hardlinks "$repo" "$1" &&
    git -C "$1" checkout -q --detach "$commit" &&
    env -u SOURCE_DATE_EPOCH cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    env -u SOURCE_DATE_EPOCH cmake --build "$2" >/dev/null
}
package() {
  env -u SOURCE_DATE_EPOCH cpack -G RPM -B "$2" --config "$1/CPackConfig.cmake" >/dev/null
}

first="$work/first/build"
second="$work/elsewhere/out"
if output=$( (umask 022; TZ=UTC build_release "$work/first/tavik-serial" "$first" && package "$first" "$work/rpm-022") 2>&1); then
  pass "first build and package, umask 022"
else
  fail "first build and package, umask 022" "$output"
fi
sleep 1
if output=$( (umask 077; TZ=Pacific/Auckland build_release "$work/elsewhere/checkout" "$second" && package "$second" "$work/rpm-077") 2>&1); then
  pass "second build and package, in another folder, umask 077"
else
  fail "second build and package, in another folder, umask 077" "$output"
fi
if output=$( (umask 027; package "$first" "$work/rpm-027") 2>&1); then
  pass "first build packaged again, umask 027"
else
  fail "first build packaged again, umask 027" "$output"
fi

reference=$(ls "$work"/rpm-022/*.rpm 2>/dev/null)
for other in rpm-077 rpm-027; do
  candidate=$(ls "$work/$other"/*.rpm 2>/dev/null)
  if [[ -f "$reference" && -f "$candidate" ]] && cmp -s "$reference" "$candidate"; then
    pass "RPM of $other identical to rpm-022 ($(sha256sum <"$reference" | cut -c1-16))"
  else
    fail "RPM of $other identical to rpm-022" "$(cmp "$reference" "$candidate" 2>&1)" \
      "$(diff <(rpm -qp --dump "$reference" 2>&1) <(rpm -qp --dump "$candidate" 2>&1) | head -n 10)"
  fi
done

if [[ -f "$reference" ]]; then
  expect_equal "build time is the commit's" "$commit_time" "$(rpm -qp --qf '%{BUILDTIME}' "$reference")"
  expect_equal "every file's time is the commit's" "" \
    "$(rpm -qp --qf '[%{FILEMTIMES} %{FILENAMES}\n]' "$reference" | grep -v "^$commit_time ")"
fi

finish

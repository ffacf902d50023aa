#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# What many packagers and users type in the unpacked release tarball,
# exactly as they type it:
#
#   cmake -S . -B build && cmake --build build && ctest --test-dir build
#
# passes there, with no git repository at hand; it registers only the
# checks that leave the machine as it was (the labels hardening, docs and
# licensing), and leaves dpkg's log, the users and the groups unchanged.
#
#   bash tests/packaging/plain_build_test.sh TARBALL
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
source "$here/../../scripts/lib/machine-state.sh"

tarball=$(realpath "${1:?usage: plain_build_test.sh TARBALL}")
work=$(mktemp -d /tmp/tavik-plain-build-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
tar -C "$work" -xzf "$tarball"
sources="$work/$(basename "$tarball" .tar.gz)"

if git -C "$sources" rev-parse --git-dir >/dev/null 2>&1; then
  fail "the unpacked tarball lies in no git repository"
else
  pass "the unpacked tarball lies in no git repository"
fi

echo "== cmake -S . -B build && cmake --build build && ctest --test-dir build"
machine_state_mark
if (cd "$sources" && cmake -S . -B build && cmake --build build && ctest --test-dir build) >"$work/plain.log" 2>&1; then
  pass "the plain build and its checks pass"
else
  fail "the plain build and its checks pass" "$(tail -n 60 "$work/plain.log")"
fi
grep -E 'tests passed|^ *SKIP|Skipped' "$work/plain.log" | sed 's/^ */       /'
expect_equal "the machine's packages, users and groups are as they were" "" "$(machine_state_changes)"

# registered_checks [CTEST OPTIONS...]: how many checks ctest lists.
registered_checks() {
  ctest --test-dir "$sources/build" -N "$@" | sed -n 's/^Total Tests: //p'
}
registered=$(registered_checks)
((registered > 0)) && pass "it registers checks ($registered)" || fail "it registers checks"
ctest --test-dir "$sources/build" -N | grep -E '^ +Test +#' | sed 's/^ */       /'
expect_equal "every check it registers leaves the machine as it was (hardening, docs, licensing)" \
  "$registered" "$(registered_checks -L '^(hardening|docs|licensing)$')"
finish

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Runs the package's autopkgtest (debian/tests/control) on this machine
# with autopkgtest's null runner, then purges the package, so that the
# machine is left as it was found. The null runner because it is the one
# that works here without network: the isolated runners need an image or
# a chroot built from the archive, which costs more than the whole test
# stage. What the test needs besides the package is already installed by
# the stage's package list, so autopkgtest installs nothing else.
#
#   bash tests/packaging/autopkgtest_test.sh PACKAGE.deb SOURCE_DIR
#
# SOURCE_DIR is the unpacked source package whose debian/tests the
# package was built with. Needs root; refuses to run on a machine where
# tavik-serial is already installed, which it would otherwise remove.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

deb=$(realpath "${1:?usage: autopkgtest_test.sh PACKAGE.deb SOURCE_DIR}")
source_dir=$(realpath "${2:?usage: autopkgtest_test.sh PACKAGE.deb SOURCE_DIR}")

echo "== autopkgtest ($deb)"
((EUID == 0)) || skip "needs root: the test mounts tables in a private namespace, the runner installs the package"
if dpkg-query -W -f='${Status}' tavik-serial 2>/dev/null | grep -q ' installed' || [[ -e /usr/bin/tavik-serial ]]; then
  fail "autopkgtest" "tavik-serial is already installed on this machine; remove it first"
  finish
  exit
fi

output=$(mktemp -d /tmp/tavik-autopkgtest.XXXXXX)
trap 'rm -rf "$output"; dpkg --purge tavik-serial >/dev/null 2>&1' EXIT
if autopkgtest --output-dir "$output/out" "$deb" "$source_dir" -- null >"$output/log" 2>&1; then
  pass "autopkgtest passes"
else
  fail "autopkgtest passes" "$(cat "$output/log")"
fi
grep -hE '^(ok|FAIL|SKIP) ' "$output"/out/*-stdout 2>/dev/null | sed 's/^/       /'
expect_autopkgtest_ran_all "$output/out"
expect_success "dpkg --purge tavik-serial" dpkg --purge tavik-serial
expect_equal "purged: nothing of the package left" "" \
  "$(ls /usr/bin/tavik-serial /var/lib/dpkg/info/tavik-serial.* /usr/share/doc/tavik-serial 2>/dev/null)"
finish

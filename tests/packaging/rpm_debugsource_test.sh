#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The RPM built as Fedora and EL build it, with a debug source package
# (_debugsource_packages) and a debug information package per subpackage
# (_debuginfo_subpackages): rpm's debugedit finds the sources through the
# paths in the debug information and collects them, so the build succeeds
# and tavik-serial-debugsource holds every source file of the tool, under
# /usr/src/debug/. A build that maps those paths away leaves it nothing to
# collect, and rpmbuild fails on the empty file list.
#
#   bash tests/packaging/rpm_debugsource_test.sh TARBALL FOLDER
#
# FOLDER is made anew for this machine's RPMs, built without %check.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

usage="usage: rpm_debugsource_test.sh TARBALL FOLDER"
tarball=$(realpath "${1:?$usage}")
folder=${2:?$usage}
name=$(basename "$tarball" .tar.gz)

echo "== RPM debug source package ($tarball)"
rm -rf "$folder"
mkdir -p "$folder"
if TAVIK_RELEASE_TARGETS=$(uname -m) bash "$repo/scripts/make-rpms.sh" "$folder" "$tarball" -- --nocheck \
  --define "_debugsource_packages 1" --define "_debuginfo_subpackages 1" >"$folder/build.log" 2>&1; then
  pass "rpmbuild -ta with _debugsource_packages"
else
  fail "rpmbuild -ta with _debugsource_packages" "$(tail -n 30 "$folder/build.log")"
  finish
  exit
fi

debugsource=$(find "$folder" -name "tavik-serial-debugsource-*.rpm" | head -n 1)
if [[ -z "$debugsource" ]]; then
  fail "a debug source package is built" "$(ls "$folder")"
  finish
  exit
fi
pass "a debug source package is built"
# The tool's own sources, as the tarball has them, each where the debug
# information names it.
expected=$(tar -tzf "$tarball" | sed -n "s|^$name/\(src/.*\.cpp\)$|\1|p" | sort)
held=$(rpm -qlp "$debugsource" 2>/dev/null | sed -n 's|^/usr/src/debug/[^/]*/\(src/.*\)$|\1|p' | sort)
if grep -qx src/main.cpp <<<"$expected"; then
  expect_equal "it holds every source file of the tool" "" "$(comm -23 <(echo "$expected") <(echo "$held"))"
else
  fail "the tarball's sources are listed" "$expected"
fi
finish

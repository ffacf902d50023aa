#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The binary of a Debian package is built and linked the distribution's
# way:
# - every object of the tool is compiled with dpkg-buildflags' flags first
#   (with the DEB_BUILD_MAINT_OPTIONS debian/rules sets) and no other
#   optimisation level after them, so that DEB_BUILD_OPTIONS noopt and the
#   hardening options act on it;
# - the binary has a program interpreter and needs the shared C library,
#   libstdc++ and nettle, whose security updates thus reach it;
# - Debian's hardening-check finds PIE, stack protector, fortified
#   functions, RELRO and BIND_NOW. Control-flow protection is left out:
#   its GNU property note needs every linked object to have it, and
#   Debian 12's C start files do not (the project's own check,
#   tests/hardening/check_release_binary.sh, reads our code's
#   instructions instead).
#
#   bash tests/packaging/deb_hardening_test.sh PACKAGE.deb SOURCE_DIR BUILD_TREE
#
# SOURCE_DIR is the unpacked source package the package was built in,
# BUILD_TREE its CMake build folder (SOURCE_DIR/obj-TRIPLET).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

usage="usage: deb_hardening_test.sh PACKAGE.deb SOURCE_DIR BUILD_TREE"
deb=$(realpath "${1:?$usage}")
source_dir=$(realpath "${2:?$usage}")
build_tree=$(realpath "${3:?$usage}")
arch=$(dpkg-deb -f "$deb" Architecture)

echo "== Debian build flags and hardening ($deb)"

# dpkg-buildflags' answer in the source folder, as debhelper asks it (CMake
# reads no CPPFLAGS, so debhelper appends them to CXXFLAGS).
maint_options=$(sed -n 's/^export DEB_BUILD_MAINT_OPTIONS = //p' "$source_dir/debian/rules")
buildflags() {
  (cd "$source_dir" && DEB_BUILD_MAINT_OPTIONS=$maint_options \
    dpkg-architecture -a "$arch" -c dpkg-buildflags --get "$1" 2>/dev/null)
}
distribution_flags="$(buildflags CXXFLAGS) $(buildflags CPPFLAGS)"
# The compile flags of the tool's own objects (its layers and main.cpp).
tool_flags=$(awk '/^build src\/CMakeFiles\/(tavik_[a-z]+|tavik-serial)\.dir\/.*\.o: CXX_COMPILER/ { ours = 1; next }
  /^build / { ours = 0 } ours && /^  FLAGS = / { sub(/^  FLAGS = /, ""); print }' "$build_tree/build.ninja")
if [[ -z "$tool_flags" ]]; then
  fail "compile flags of the tool's objects found in build.ninja"
else
  expect_equal "every object starts with dpkg-buildflags' flags" "" \
    "$(grep -vF -- "$distribution_flags" <<<"$tool_flags" | head -n 3)"
  optimisation=$(while IFS= read -r flags; do
    grep -oE -- '(^| )-O[0-9a-z]*( |$)' <<<"${flags#*"$distribution_flags"}"
  done <<<"$tool_flags" | sort -u)
  expect_equal "no optimisation level after dpkg-buildflags' own" "" "$optimisation"
fi

unpacked=$(mktemp -d /tmp/tavik-deb-hardening.XXXXXX)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
binary="$unpacked/usr/bin/tavik-serial"

if readelf -lW "$binary" | grep -qE '^ +INTERP '; then
  pass "a program interpreter (linked dynamically)"
else
  fail "a program interpreter (linked dynamically)" "$(file "$binary")"
fi
expect_equal "needs the shared C library, libstdc++ and nettle" "libc.so.6
libnettle.so.8
libstdc++.so.6" "$(readelf -dW "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' |
  grep -E '^lib(c|stdc\+\+|nettle)\.so' | LC_ALL=C sort)"

if report=$(hardening-check --nocfprotection "$binary" 2>&1); then
  pass "hardening-check: PIE, stack protector, fortify, RELRO, BIND_NOW"
  sed 's/^/       /' <<<"$report"
else
  fail "hardening-check: PIE, stack protector, fortify, RELRO, BIND_NOW" "$report"
fi

finish

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# arm64, cross-built on this machine with cmake/toolchains/aarch64-linux-gnu.cmake:
# 1. the release binary (warnings as errors) and its hardening, by the rules
#    for AArch64;
# 2. the unit and end-to-end tests, run under qemu-aarch64-static user-mode
#    emulation (ctest starts the test programs through it, the end-to-end
#    harness the tool; tests an emulator changes skip, saying why);
# 3. the Debian package tavik-serial_<version>_arm64.deb: its architecture,
#    its stripped arm64 binary, lintian's verdict, and two builds of it
#    byte for byte the same.
# Folders: build/release-arm64 and build/test-arm64 (TAVIK_ARM64_BUILD_DIR
# and TAVIK_ARM64_TEST_BUILD_DIR name others).
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
release="${TAVIK_ARM64_BUILD_DIR:-$repo/build/release-arm64}"
tests="${TAVIK_ARM64_TEST_BUILD_DIR:-$repo/build/test-arm64}"
toolchain=cmake/toolchains/aarch64-linux-gnu.cmake
emulator=qemu-aarch64-static
source "$repo/tests/packaging/lib.sh"

step() {  # step NAME COMMAND...: runs it, records a failure by name
  echo "== $1"
  if "${@:2}"; then pass "$1"; else fail "$1"; fi
}

build_release() {
  cmake -S "$repo" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_WERROR=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTAVIK_INSTALL_SETCAP=OFF -DCMAKE_TOOLCHAIN_FILE="$repo/$toolchain" \
    >/dev/null &&
    cmake --build "$release" &&
    "$emulator" "$release/src/tavik-serial" -V
}

run_tests() {
  cmake -S "$repo" -B "$tests" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIK_BUILD_TESTS=ON -DTAVIK_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$repo/$toolchain" >/dev/null &&
    cmake --build "$tests" &&
    ctest --test-dir "$tests" --output-on-failure -j "$(nproc)" &&
    # The reasons of the skips, so that none goes unnoticed.
    { grep -h -A1 ': Skipped$' "$tests"/Testing/Temporary/LastTest.log | grep -vE ': Skipped$|^--$' |
      sort | uniq -c | sed 's/^/skipped: /' || true; }
}

check_package() {
  rm -f "$release"/tavik-serial_*.deb
  (cd "$release" && cpack -G DEB >/dev/null) || return 1
  local deb="$release/tavik-serial_$("$emulator" "$release/src/tavik-serial" -V | cut -d' ' -f2)_arm64.deb"
  expect_equal "package file name" "$deb" "$(ls "$release"/tavik-serial_*.deb)"
  expect_equal "Architecture" arm64 "$(dpkg-deb -f "$deb" Architecture)"
  local binary_info
  binary_info=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/tavik-serial >"$release/packaged-tavik-serial" &&
    readelf -hSW "$release/packaged-tavik-serial")
  expect_equal "packaged binary is for AArch64" "Machine: AArch64" \
    "$(grep -o 'Machine: *AArch64' <<<"$binary_info" | tr -s ' ')"
  expect_equal "packaged binary is stripped (no .symtab)" "" "$(grep -o '\.symtab' <<<"$binary_info")"
  expect_lintian_clean "lintian reports no error or warning" "$deb" --display-info --pedantic
  rm -f "$release/packaged-tavik-serial"
}

step "arm64 release build" build_release
step "arm64 release hardening" bash "$repo/tests/hardening/check_release_binary.sh" "$release"
step "arm64 unit and end-to-end tests under $emulator" run_tests
step "arm64 Debian package" check_package
step "arm64 reproducible builds" bash "$repo/tests/packaging/reproducible_test.sh" "$repo" "$toolchain" "$emulator"
finish

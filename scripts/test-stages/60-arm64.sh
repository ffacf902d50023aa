#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# arm64, cross-built on this machine with cmake/toolchains/aarch64-linux-gnu.cmake:
# 1. the release binary (warnings as errors) and its hardening, by the rules
#    for AArch64;
# 2. the unit and end-to-end tests, run under qemu-aarch64-static user-mode
#    emulation (ctest starts the test programs through it, the end-to-end
#    harness the tool; tests an emulator changes skip, saying why).
# The arm64 Debian package is cross-built by dpkg-buildpackage in stage 40.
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

step "arm64 release build" build_release
step "arm64 release hardening" bash "$repo/tests/hardening/check_release_binary.sh" "$release"
step "arm64 unit and end-to-end tests under $emulator" run_tests
finish

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# arm64, cross-built on this machine with cmake/toolchains/aarch64-linux-gnu.cmake:
# 1. the release binary (preset release-arm64), its hardening by the rules
#    for AArch64, and that it starts under qemu-aarch64-static;
# 2. the unit and end-to-end tests (preset tests-arm64), run under
#    qemu-aarch64-static user-mode emulation (ctest starts the test programs
#    through it, the end-to-end harness the tool; tests an emulator changes
#    skip, saying why);
# 3. the Debian package tavik-serial_<version>_arm64.deb: its architecture,
#    its stripped arm64 binary, lintian's verdict, and two builds of it
#    byte for byte the same.
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
release="$repo/build/release-arm64"
toolchain=cmake/toolchains/aarch64-linux-gnu.cmake
emulator=qemu-aarch64-static
source "$repo/scripts/presets.sh"

check_package() {
  (
    source "$repo/tests/packaging/lib.sh"
    rm -f "$release"/tavik-serial_*.deb
    (cd "$release" && cpack -G DEB >/dev/null) || exit 1
    deb="$release/tavik-serial_$("$emulator" "$release/src/tavik-serial" -V | cut -d' ' -f2)_arm64.deb"
    expect_equal "package file name" "$deb" "$(ls "$release"/tavik-serial_*.deb)"
    expect_equal "Architecture" arm64 "$(dpkg-deb -f "$deb" Architecture)"
    binary_info=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/tavik-serial >"$release/packaged-tavik-serial" &&
      readelf -hSW "$release/packaged-tavik-serial")
    expect_equal "packaged binary is for AArch64" "Machine: AArch64" \
      "$(grep -o 'Machine: *AArch64' <<<"$binary_info" | tr -s ' ')"
    expect_equal "packaged binary is stripped (no .symtab)" "" "$(grep -o '\.symtab' <<<"$binary_info")"
    expect_lintian_clean "lintian reports no error or warning" "$deb" --display-info --pedantic
    rm -f "$release/packaged-tavik-serial"
    finish "arm64 Debian package"
  )
}

build_preset release-arm64 && build_preset tests-arm64 || exit 1
status=0
test_preset release-arm64 -L hardening || status=1
test_preset tests-arm64 -j "$(nproc)" || status=1
check_package || status=1
bash "$repo/tests/packaging/reproducible_test.sh" "$repo" "$toolchain" "$emulator" || status=1
exit "$status"

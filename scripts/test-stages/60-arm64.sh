#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# arm64, cross-built on this machine with cmake/toolchains/aarch64-linux-gnu.cmake:
# 1. the release binary (preset release-arm64), its hardening by the rules
#    for AArch64, and that it starts under qemu-aarch64-static;
# 2. the unit and end-to-end tests (preset tests-arm64), run under
#    qemu-aarch64-static user-mode emulation (ctest starts the test programs
#    through it, the end-to-end harness the tool; tests an emulator changes
#    skip, saying why).
# The tests run with the kernel's arm64 handler (binfmt_misc) disabled, as
# on a fresh machine: every arm64 program they start must go through the
# emulator the build names, never through a handler an earlier stage or
# run left registered.
# The arm64 Debian package is cross-built by dpkg-buildpackage in stage 40.
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$repo/scripts/presets.sh"
source "$repo/scripts/lib/arm64-handler.sh"

build_preset release-arm64 && build_preset tests-arm64 || exit 1
run_tests() {
  local status=0
  test_preset release-arm64 || status=1
  test_preset tests-arm64 -j "$(nproc)" || status=1
  return "$status"
}
without_arm64_handler run_tests

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release binaries of both architectures on real firmware: Debian's own
# kernels boot under full emulation (no KVM needed) with an initramfs that
# holds only busybox, the tool and tests/guests/init, on three firmwares:
# SeaBIOS ("_SM_" entry point) and OVMF ("_SM3_") for x86_64, edk2 on the
# arm64 "virt" machine ("_SM3_"). Each boots twice: with a complete identity
# in its tables, and with tables whose base board serial cannot be read.
# The boots are the checks labelled guests of the release build
# (cmake/ReleaseChecks.cmake); they skip only when the emulator cannot run
# at all. They work in build/release/guests; the arm64 kernel and busybox
# are downloaded once into its cache/ folder. Two boots at a time: a boot
# takes seconds, far from the time limit of one, and mostly waits on one
# core.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset release
build_preset release-arm64
test_preset release -L guests -j "$(nproc)"

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Stage 70: the test preset guests of the release build (docs/testing.md,
# docs/guests.md), which boots the arm64 release build too; two boots at
# a time, as a boot mostly waits on one core.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset release
build_preset release-arm64
test_preset guests -j "$(nproc)"

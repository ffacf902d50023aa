#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Stage 40: the test preset packaging of the release build (what it checks:
# docs/testing.md, docs/packaging.md); two at a time, as most of them wait
# on one core.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset release
test_preset packaging -j "$(nproc)"

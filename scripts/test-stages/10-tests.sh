#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The unit and end-to-end tests, built with warnings as errors (preset
# tests).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset tests
test_preset tests -j "$(nproc)"

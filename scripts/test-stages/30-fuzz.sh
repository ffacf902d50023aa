#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Stage 30: the fuzz build and its test preset fuzz (docs/testing.md,
# fuzz/README.md). A finding fails the stage; the log says where the input
# lies so that it can be kept.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset fuzz
test_preset fuzz

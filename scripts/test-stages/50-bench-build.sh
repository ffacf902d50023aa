#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The benchmarks are built as bench/run builds them (preset benchmarks) so
# that they cannot rot, and their smoke checks run (label bench): the
# runner scripts parse, and the walk benchmark runs once on the smallest
# synthetic table and the real tables. Nothing is timed or judged here.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset benchmarks
test_preset benchmarks

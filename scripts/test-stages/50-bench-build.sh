#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The benchmarks are built as bench/run builds them (preset benchmarks) so
# that they cannot rot, and the walk benchmark runs once on the smallest
# synthetic table and the real tables as a smoke test. Nothing is timed or
# judged here: timing on a shared CI machine would only be noise.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$repo/scripts/presets.sh"
build_preset benchmarks
bash -n "$repo/bench/run"
bash -n "$repo/bench/process_figures.sh"
# The checks' verdicts mean nothing for so short a run; they are left out.
"$repo/build/benchmarks/bench/walk_benchmark" --benchmark_filter='/4096$|real_tables' --benchmark_min_time=0.001 |
  grep -v '^check'

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The benchmarks are built like bench/run builds them (Release, warnings as
# errors) so that they cannot rot, and the walk benchmark runs once on the
# smallest synthetic table and the real tables as a smoke test. Nothing is
# timed or judged here: timing on a shared CI machine would only be noise.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TAVIK_BENCH_BUILD_DIR:-$repo/build/bench}"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_BUILD_BENCHMARKS=ON -DTAVIK_WERROR=ON
cmake --build "$build" --target tavik-serial bench_floor bench_floor_pie bench_tool_static walk_benchmark
bash -n "$repo/bench/run"
bash -n "$repo/bench/process_figures.sh"
# The checks' verdicts mean nothing for so short a run; they are left out.
"$build/bench/walk_benchmark" --benchmark_filter='/4096$|real_tables' --benchmark_min_time=0.001 | grep -v '^check'

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The whole test suite once more, unit and end-to-end tests alike, with
# everything (the tool's binary included) built with AddressSanitizer and
# UndefinedBehaviorSanitizer and warnings as errors. Any report ends the
# process that made it with status 86, so that it cannot pass for one of the
# tool's own statuses (0, 1, 101); leaks end it with
# LeakSanitizer's own status, 23.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TAVIK_ASAN_BUILD_DIR:-$repo/build/asan}"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIK_SANITIZE=ON -DTAVIK_BUILD_TESTS=ON \
  -DTAVIK_WERROR=ON
cmake --build "$build"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=86:abort_on_error=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

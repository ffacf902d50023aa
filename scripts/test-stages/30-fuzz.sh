#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# A short bounded fuzzing run of every target (both at once, 50 s each),
# after replaying the inputs kept in fuzz/regressions/. Any finding fails
# the stage; fuzz/run says where the input lies so that it can be kept.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
exec bash "$repo/fuzz/run" "${TAVIK_CI_FUZZ_SECONDS:-50}"

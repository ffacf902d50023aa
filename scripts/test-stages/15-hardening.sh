#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release binary: built as it ships (Release, warnings as errors) and
# checked for its hardening with readelf; then run once to show that the
# static PIE starts.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TAVIK_RELEASE_BUILD_DIR:-$repo/build/release}"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_WERROR=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build "$build" --target tavik-serial
bash "$repo/tests/hardening/check_release_binary.sh" "$build"
"$build/src/tavik-serial" -V

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Stage 15: the release build, as it ships, and its test preset release
# (what it checks: docs/testing.md).
# The release preset is the one a contributor runs by default, so it must
# leave the machine's packages as they were. dpkg logs every change of a
# package's state, an install that a purge undid included, which a list
# of the packages taken before and after would not show.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset release

dpkg_log=/var/log/dpkg.log
lines_before=$(wc -l <"$dpkg_log" 2>/dev/null || echo 0)
test_preset release
changes=$(tail -n "+$((lines_before + 1))" "$dpkg_log" 2>/dev/null | grep ' status ' || true)
if [[ -n "$changes" ]]; then
  echo "error: ctest --preset release changed the machine's packages:" >&2
  printf '%s\n' "$changes" | head -20 >&2
  exit 1
fi

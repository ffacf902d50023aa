#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Stage 15: the release build, as it ships, and its test preset release
# (what it checks: docs/testing.md).
# The release preset is the one a contributor runs by default, so it must
# leave the machine as it was: its packages, users and groups.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
source "$presets_repo/scripts/lib/machine-state.sh"
build_preset release

machine_state_mark
test_preset release
changes=$(machine_state_changes)
if [[ -n "$changes" ]]; then
  echo "error: ctest --preset release changed the machine:" >&2
  printf '%s\n' "$changes" | head -20 >&2
  exit 1
fi

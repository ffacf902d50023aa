#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Lists why each skipped check of the last ctest run in a build folder
# skipped, so that none goes unnoticed: ctest itself says only "Skipped",
# and shows a check's output only where the check failed. The test stages
# and the package builds (debian/rules, the RPM's %check) run it after
# ctest, so that their logs say why.
#
#   bash scripts/skip-reasons.sh BUILD_FOLDER
set -euo pipefail

log="$1/Testing/Temporary/LastTest.log"
[[ -f "$log" ]] || exit 0
# GoogleTest writes "FILE:LINE: Skipped" and the reason on the next line;
# the script checks write a SKIP line (tests/lib.sh).
{ grep -h -A1 ': Skipped$' "$log" | grep -vE ': Skipped$|^--$'; grep -hE '^ *SKIP:? ' "$log"; } |
  sed 's/^ *//' | sort | uniq -c | sed 's/^/skipped: /' || true

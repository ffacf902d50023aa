#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Lists why the tests of a ctest run skipped, each reason once with the
# number of tests it skipped, so that none goes unnoticed: after a test
# stage's ctest (scripts/presets.sh) and after the Debian package's build
# (debian/rules), where a build daemon may not run every test.
#
#   skip_reasons.sh LOG     LOG: ctest's Testing/Temporary/LastTest.log
log=${1:?usage: skip_reasons.sh LOG}
[[ -f "$log" ]] || exit 0
# GoogleTest writes "FILE:LINE: Skipped" and the reason on the next line;
# the script checks write a SKIP line.
{ grep -h -A1 ': Skipped$' "$log" | grep -vE ': Skipped$|^--$'; grep -hE '^ *SKIP:? ' "$log"; } |
  sed 's/^ *//' | sort | uniq -c | sed 's/^/skipped: /'
exit 0

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The script checks' other user (as_nobody and with_tables --as-nobody,
# tests/lib.sh) starts its command with no capability: the exec of a
# program that only root may run is refused, and the started command, and
# what runs the tool on the tables, hold no capability.
#
#   other_user_test.sh
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
((EUID == 0)) || skip "needs root to start a command as another user"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
install -m 0700 /bin/true "$work/root-only"

none="CapInh:	0000000000000000
CapPrm:	0000000000000000
CapEff:	0000000000000000
CapAmb:	0000000000000000"
capabilities() { grep -E '^Cap(Inh|Prm|Eff|Amb):' /proc/self/status; }
export -f capabilities

if "${as_nobody[@]}" -- "$work/root-only" 2>/dev/null; then
  fail "as_nobody may not execute a program only root may run" "it ran"
else
  pass "as_nobody may not execute a program only root may run"
fi
if with_tables "$sample_tables" --as-nobody "$work/root-only" 2>/dev/null; then
  fail "with_tables --as-nobody may not execute a program only root may run" "it ran"
else
  pass "with_tables --as-nobody may not execute a program only root may run"
fi
expect_equal "as_nobody's command holds no capability" "$none" \
  "$("${as_nobody[@]}" -- bash -c capabilities)"
expect_equal "with_tables --as-nobody's command holds no capability" "$none" \
  "$(with_tables "$sample_tables" --as-nobody bash -c capabilities)"
finish

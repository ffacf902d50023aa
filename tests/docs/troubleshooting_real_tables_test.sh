#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The troubleshooting guide against the real tables: wherever the default
# mode fails on a real machine's tables, or the report (-r) writes anything
# on standard error, what it prints there, line for line, is the sequence
# of messages that one row of the guide's tables quotes (numbers such as
# offsets and handles count as any number, as the guide says they vary). A
# row that names the wrong final error for a note, or a failure or a note
# that no row shows whole, fails here.
#
#   troubleshooting_real_tables_test.sh BINARY GUIDE DUMPS_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
binary=$1 guide=$2 dumps=$3

[[ -d "$dumps" ]] || skip "no real tables at $dumps (TAVIK_SMBIOS_DUMPS_DIR)"
((EUID == 0)) || skip "needs root: the tables are put at the real paths in a private mount namespace"

# Any run of digits stands for any number.
any_number() { sed -E 's/[0-9]+/N/g'; }

# The quoted messages of each row of the guide's tables, in order, one row
# a line, joined by " | ".
documented=$(awk -F' [|] ' '/^[|] `/ {
    cell = substr($1, 3); row = ""
    while (match(cell, /`[^`]+`/)) {
      quote = substr(cell, RSTART + 1, RLENGTH - 2)
      row = (row == "" ? quote : row " | " quote)
      cell = substr(cell, RSTART + RLENGTH)
    }
    print row
  }' "$guide" | any_number | sort -u)

for tables in "$dumps"/*/; do
  case=$(basename "$tables")
  [[ -f "$tables/DMI" ]] || continue
  for mode in default -r; do
    arguments=()
    [[ $mode == default ]] || arguments=("$mode")
    stderr=$(with_tables "$tables" "$binary" "${arguments[@]}" 2>&1 >/dev/null)
    status=$?
    [[ -z "$stderr" ]] && continue
    seen=$(printf '%s\n' "$stderr" | paste -sd'|' | sed 's/|/ | /g' | any_number)
    if grep -qxF -- "$seen" <<<"$documented"; then
      pass "$case, $mode mode: status $status, a documented row"
    else
      fail "$case, $mode mode: status $status, and no row of $guide quotes what it prints" "$stderr"
    fi
  done
done
finish

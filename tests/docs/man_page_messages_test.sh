#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The man page's list of messages (its DIAGNOSTICS entries) against the
# troubleshooting guide, whose tables a test holds to what the tool prints
# (tests/e2e/documented_messages_test.cpp): every fixed part of every
# message the man page lists is quoted in the guide, so that a message the
# tool no longer prints, or prints otherwise, cannot stay in the man page.
#
#   man_page_messages_test.sh MAN_PAGE GUIDE
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
man_page=$1 guide=$2

# roff_arguments LINE: the arguments of a roff request line (its request
# name left off), one a line, quotes removed and the escapes the page uses
# written as the characters they stand for.
roff_arguments() {
  local rest=${1#.* } argument
  while [[ -n "$rest" ]]; do
    rest=${rest#"${rest%%[! ]*}"}
    [[ -z "$rest" ]] && break
    if [[ "$rest" == \"* ]]; then
      rest=${rest#\"}
      argument=${rest%%\"*}
      rest=${rest#*\"}
    else
      argument=${rest%% *}
      rest=${rest#"$argument"}
    fi
    argument=${argument//\\(ga/\`}
    argument=${argument//\\(aq/\'}
    argument=${argument//\\-/-}
    printf '%s\n' "$argument"
  done
}

# What the guide quotes, one quote a line: in backticks, or in double
# backticks where the quote holds one.
quotes=$(grep -oE '``.+``|`[^`]+`' "$guide" | sed -E 's/^``(.*)``$/\1/; t; s/^`(.*)`$/\1/')

# The tag line of each entry (the line after .TP or .TQ) of DIAGNOSTICS.
entries=$(awk '/^\.SH DIAGNOSTICS/ { on = 1; next } /^\.SH/ { on = 0 }
  on && previous ~ /^\.T[PQ]$/ { print } { previous = $0 }' "$man_page")
[[ -n "$entries" ]] || fail "the man page lists messages under DIAGNOSTICS"

while IFS= read -r entry; do
  # .B: all of it is the message; .BI: bold and italic alternate, and the
  # italic parts stand for what varies.
  mapfile -t arguments < <(roff_arguments "$entry")
  fixed=()
  if [[ "$entry" == .BI* ]]; then
    for ((i = 0; i < ${#arguments[@]}; i += 2)); do
      part=${arguments[i]}
      part=${part#"${part%%[! ]*}"}
      fixed+=("${part%"${part##*[! ]}"}")
    done
  else
    fixed=("${arguments[*]}")
  fi
  missing=()
  for part in "${fixed[@]}"; do
    grep -qF -- "$part" <<<"$quotes" || missing+=("$part")
  done
  if ((${#missing[@]})); then
    fail "$entry: quoted in $guide" "not found:" "${missing[@]}"
  else
    pass "$entry: quoted in $guide"
  fi
done <<<"$entries"
finish

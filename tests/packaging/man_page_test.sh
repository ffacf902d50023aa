#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The man page: both roff checkers find nothing to say, and it documents
# what the built binary really offers (every option of its usage text, with
# the usage text's own description) under the binary's version.
#
#   bash tests/packaging/man_page_test.sh BINARY
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

binary=${1:?usage: man_page_test.sh BINARY}
page="$repo/man/tavik-serial.1"

echo "== man page ($page)"
expect_equal "mandoc -T lint -W all reports nothing" "" "$(mandoc -T lint -W all "$page" 2>&1)"
expect_equal "groff -ww -man -z reports nothing" "" "$(groff -ww -man -z "$page" 2>&1)"

# The page as a reader sees it, on lines long enough that no option line is
# broken, without overstrike.
rendered=$(mandoc -T ascii -O width=200 "$page" | sed 's/.\x08//g')
section() { sed -n "/^$1\$/,/^[A-Z]/p" <<<"$rendered"; }

version=$("$binary" -V | cut -d' ' -f2)
if grep -q "^tavik-serial $version " <<<"$(tail -n1 <<<"$rendered")"; then
  pass "page footer names version $version"
else
  fail "page footer names version $version" "$(tail -n1 <<<"$rendered")"
fi

# Each usage line "  -x, --long   description" (or "  --help   description")
# must appear in OPTIONS as the option names followed by the same words.
options=$(section OPTIONS)
while IFS= read -r line; do
  names=$(sed -E 's/^  (-[^ ,]+(, --[a-z]+)?) +.*/\1/' <<<"$line")
  description=$(sed -E 's/^  -[^ ,]+(, --[a-z]+)? +//' <<<"$line")
  if grep -A1 -E "^ +$names( |$)" <<<"$options" | tr -s ' \n' ' ' | grep -qF "$description"; then
    pass "OPTIONS documents $names: $description"
  else
    fail "OPTIONS documents $names: $description"
  fi
done < <("$binary" --help | grep -E '^  -')

for heading in SYNOPSIS DESCRIPTION OUTPUT "EXIT STATUS" FILES EXAMPLES DIAGNOSTICS NOTES BUGS; do
  if grep -qx "$heading" <<<"$rendered"; then pass "section $heading present"; else fail "section $heading present"; fi
done
for status in 0 1 101; do
  if section "EXIT STATUS" | grep -qE "^ +$status( |\$)"; then pass "exit status $status documented"; else fail "exit status $status documented"; fi
done
for file in /sys/firmware/dmi/tables/smbios_entry_point /sys/firmware/dmi/tables/DMI /sys/devices/system/cpu/online; do
  if section FILES | grep -qF "$file"; then pass "FILES names $file"; else fail "FILES names $file"; fi
done

finish

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Checks the console log of one test guest (boot-guest.sh). What the tool
# must print comes from the identity handed to the emulator (lib.sh), from
# coreutils' md5sum and from the guest's CPU count, never from the tool. The
# tables the guest copied out are read here with a parser of this script's
# own, to show that the firmware published what it was given (the UUID's
# stored byte order among it) and to know the few facts that only the
# firmware decides: the entry point, the table's size and order, handles.
#
#   check-guest.sh LOG ANCHOR TABLES COMMIT
#
# ANCHOR: the entry point this firmware must publish ("_SM_" or "_SM3_").
# TABLES: complete or no-serial, as booted. COMMIT: the 40-digit revision the
# tool was built from.
set -uo pipefail
log=$1 want_anchor=$2 tables=$3 commit=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

# The pass/fail lines and the summary of the other script checks.
source "$here/../lib.sh"
guest=$(basename "$log" .log)

# --- take the log apart: out/NAME.stdout, .stderr, .status, out/NAME.file ---

out="${log%.log}.out"
rm -rf "$out"
mkdir -p "$out"
tr -d '\r' <"$log" | awk -v out="$out" '
  /^@@run /    { name = $2; target = ""; next }
  /^@@file /   { target = out "/" $2 ".file.b64"; printf "" > target; next }
  /^@@stdout$/ { target = out "/" name ".stdout.b64"; printf "" > target; next }
  /^@@stderr$/ { target = out "/" name ".stderr.b64"; printf "" > target; next }
  /^@@status / { print $2 > (out "/" name ".status"); target = ""; next }
  /^@@fact /   { print $3 > (out "/" $2 ".fact"); next }
  /^@@end$/    { target = ""; next }
  /^@@guest done$/ { print "" > (out "/done"); next }
  target != "" { print > target }
'
for encoded in "$out"/*.b64; do
  [[ -e "$encoded" ]] || break
  base64 -d "$encoded" >"${encoded%.b64}" || fail "$(basename "$encoded"): not clean base64 (a stray console line?)"
done

if [[ ! -e "$out/done" ]]; then
  fail "the guest ran its script to the end" "last lines of $log:" "$(tail -n 20 "$log" | tr -d '\r')"
  finish "$guest"
  exit 1
fi
pass "the guest ran its script to the end"

entry_point="$out/smbios_entry_point.file"
table="$out/DMI.file"
if [[ ! -s "$entry_point" || ! -s "$table" ]]; then
  fail "the guest kernel exposes /sys/firmware/dmi/tables"
  finish "$guest"
  exit 1
fi
pass "the guest kernel exposes /sys/firmware/dmi/tables ($(stat -c %s "$entry_point") and $(stat -c %s "$table") bytes)"

# --- what the firmware published ---

anchor=$(entry_point_anchor "$entry_point")
version=$(entry_point_version "$entry_point")
if [[ "$anchor" == "$want_anchor" ]]; then
  pass "entry point $anchor, SMBIOS $version"
else
  fail "entry point $want_anchor" "the guest's entry point file begins with $anchor"
fi

if ! read_structures "$table"; then
  fail "the guest's table reads to its end" "$(od -A d -t x1z "$table" | tail -n 5)"
  finish "$guest"
  exit 1
fi

systems=($(structures_of_type 1))
boards=($(structures_of_type 2))
chassis=($(structures_of_type 3))
if ((${#systems[@]} == 1 && ${#boards[@]} == 1 && ${#chassis[@]} == 1)); then
  pass "one system, one base board and one chassis structure in the table"
else
  fail "one system, one base board and one chassis structure in the table" \
    "found ${#systems[@]}, ${#boards[@]} and ${#chassis[@]}"
  finish "$guest"
  exit 1
fi
system=${systems[0]} board=${boards[0]} enclosure=${chassis[0]}

# compare_string NAME STRUCTURE VALUE
compare_string() {
  local stored wanted
  stored=$(string_hex "$2" "$(serial_number_index "$2")")
  wanted=$(hex_of "$3")
  if [[ "$stored" == "$wanted" ]]; then
    pass "the table holds the $1 serial as given"
  else
    fail "the table holds the $1 serial as given" "expected bytes $wanted" "stored bytes   $stored"
  fi
}
compare_string system "$system" "$guest_system_serial"
compare_string chassis "$enclosure" "$guest_chassis_serial"
if [[ "$tables" == complete ]]; then
  compare_string "base board" "$board" "$guest_baseboard_serial"
else
  index=$(serial_number_index "$board")
  count=$(string_count "$board")
  if ((index == broken_baseboard_string_index && count < index)); then
    pass "the base board's serial names string $index of its $count"
  else
    fail "the base board's serial names a string it lacks" "string $index of $count"
  fi
fi

uuid=$(expected_stored_uuid)
stored_uuid=$(uuid_hex "$system")
if [[ "$stored_uuid" == "$uuid" ]]; then
  pass "the UUID $guest_uuid is stored as $uuid (first three fields little-endian)"
else
  fail "the UUID $guest_uuid is stored with its first three fields little-endian" \
    "expected $uuid" "stored   $stored_uuid"
fi

online=$(cat "$out/cpus-online.fact" 2>/dev/null)
offline=$(cat "$out/cpus-online-after-offline.fact" 2>/dev/null)
if [[ "$online" == "0-$((guest_cpus - 1))" && "$offline" == 0 ]]; then
  pass "CPUs online: $online, then $offline"
else
  fail "CPUs online: 0-$((guest_cpus - 1)), then 0" "the guest reports '$online', then '$offline'"
fi

# --- what the tool printed ---

# The command line of each run of tests/guests/init.
declare -A run_label=([serial]="tavik-serial" [uuid]="tavik-serial -u" [cpus]="tavik-serial -c"
  [report]="tavik-serial -r" [verbose]="tavik-serial -v" [version]="tavik-serial -V"
  [cpus-offline]="tavik-serial -c, CPU 1 offline" [report-offline]="tavik-serial -r, CPU 1 offline")

# expect_run NAME STDOUT STDERR STATUS
expect_run() {
  local name=${run_label[$1]} problems=()
  if [[ ! -e "$out/$1.status" ]]; then
    fail "$name" "no such run in the log"
    return
  fi
  cmp -s <(printf '%s' "$2") "$out/$1.stdout" ||
    problems+=("standard output, expected:" "$(printf '%s' "$2" | cat -A)" "actual:" "$(cat -A "$out/$1.stdout")")
  cmp -s <(printf '%s' "$3") "$out/$1.stderr" ||
    problems+=("standard error, expected:" "$(printf '%s' "$3" | cat -A)" "actual:" "$(cat -A "$out/$1.stderr")")
  [[ "$(cat "$out/$1.status")" == "$4" ]] ||
    problems+=("exit status, expected $4, actual $(cat "$out/$1.status")")
  if ((${#problems[@]})); then
    fail "$name" "${problems[@]}"
  else
    pass "$name"
  fi
}

# What -v logs: the two reads, then for each system, base board and
# chassis structure the walk reaches, in table order, its line. In the
# no-serial tables the walk stops at the base board, which gets the error
# line instead.
log_line() { printf '[%s][tavik_serial] %s\n' "$1" "$2"; }
error_line=$(log_line ERROR "DMI structures reading error: Structure BaseBoard with handle ${s_handle[board]} has invalid string index $broken_baseboard_string_index")
verbose_log=$(log_line DEBUG "Read $(stat -c %s "$entry_point") bytes from /sys/firmware/dmi/tables/smbios_entry_point")$'\n'
verbose_log+=$(log_line DEBUG "Read $(stat -c %s "$table") bytes from /sys/firmware/dmi/tables/DMI")$'\n'
for i in "${!s_type[@]}"; do
  case "${s_type[i]}" in
    1) verbose_log+=$(log_line DEBUG "Extracted system information")$'\n' ;;
    2)
      if [[ "$tables" == no-serial ]]; then
        verbose_log+=$error_line$'\n'
        break
      fi
      verbose_log+=$(log_line DEBUG "Extracted baseboard information")$'\n'
      ;;
    3) verbose_log+=$(log_line DEBUG "Extracted enclosure information")$'\n' ;;
  esac
done

if [[ "$tables" == complete ]]; then
  serial=$(expected_machine_serial)
  expect_run serial "$serial"$'\n' "" 0
  expect_run verbose "$serial"$'\n' "$verbose_log" 0
  hid=$serial walk_log=""
else
  missing="Error: DMI: missing base board"$'\n'
  expect_run serial "" "$error_line"$'\n'"$missing" 1
  expect_run verbose "" "$verbose_log$missing" 1
  hid="" walk_log=$error_line$'\n'
fi
expect_run uuid "$uuid"$'\n' "" 0
expect_run cpus "$guest_cpus"$'\n' "" 0
expect_run report "hid = \"$hid\""$'\n'"system_uuid = \"$uuid\""$'\n'"PROC = $guest_cpus"$'\n' "$walk_log" 0
expect_run version "tavik-serial 1.5.3 $commit"$'\n' "" 0
expect_run cpus-offline "1"$'\n' "" 0
expect_run report-offline "hid = \"$hid\""$'\n'"system_uuid = \"$uuid\""$'\n'"PROC = 1"$'\n' "$walk_log" 0

finish "$guest"

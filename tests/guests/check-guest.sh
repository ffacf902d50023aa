#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Checks the console log of one test guest (boot-guest.sh). What the tool
# must print comes from the sample tables' fixture values (lib.sh), from
# coreutils' md5sum and from the guest's CPU count, never from the tool.
# The few facts that only the firmware decides (the entry point, the
# table's size, the order and handles of its structures) are read from the
# tables the guest copied out, with Debian's dmidecode.
#
#   check-guest.sh LOG ANCHOR TABLES COMMIT
#
# ANCHOR: the entry point this firmware must publish ("_SM_" or "_SM3_").
# TABLES: complete or no-serial, as booted. COMMIT: the 40-digit revision the
# tool was built from. Needs root: dmidecode reads the copied tables at the
# real paths (with_tables).
set -uo pipefail
log=$1 want_anchor=$2 tables=$3 commit=$4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
source "$here/../../scripts/lib/identity.sh"
version=$(project_identity "$here/../.." version)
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

anchor=$(head -c 5 "$entry_point" | tr -c '_A-Z0-9' '.')
[[ "$anchor" == _SM_* ]] && anchor=_SM_
expect_equal "entry point $want_anchor" "$want_anchor" "$anchor"

# The system, base board and chassis structures as dmidecode finds them in
# the copied tables, in table order: "TYPE HANDLE" (decimal), one a line.
mkdir -p "$out/tables"
cp "$entry_point" "$out/tables/smbios_entry_point"
cp "$table" "$out/tables/DMI"
structures=$(with_tables "$out/tables" dmidecode -t 1,2,3 |
  sed -n 's/^Handle 0x\([0-9A-Fa-f]*\), DMI type \([0-9]*\),.*/\2 \1/p' |
  while read -r type handle; do echo "$type $((16#$handle))"; done)
expect_equal "one system, base board and chassis structure each" $'1\n2\n3' \
  "$(cut -d' ' -f1 <<<"$structures" | sort)"
board_handle=$(awk '$1 == 2 { print $2 }' <<<"$structures")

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
error_line=$(log_line ERROR "DMI structures reading error: Structure BaseBoard with handle $board_handle has invalid string index $unreadable_serial_string")
verbose_log=$(log_line DEBUG "Read $(stat -c %s "$entry_point") bytes from /sys/firmware/dmi/tables/smbios_entry_point")$'\n'
verbose_log+=$(log_line DEBUG "Read $(stat -c %s "$table") bytes from /sys/firmware/dmi/tables/DMI")$'\n'
while read -r type handle; do
  case "$type" in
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
done <<<"$structures"

uuid=$sample_uuid
if [[ "$tables" == complete ]]; then
  serial=$(sample_machine_serial)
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
expect_run version "tavik-serial $version $commit"$'\n' "" 0
expect_run cpus-offline "1"$'\n' "" 0
expect_run report-offline "hid = \"$hid\""$'\n'"system_uuid = \"$uuid\""$'\n'"PROC = 1"$'\n' "$walk_log" 0

finish "$guest"

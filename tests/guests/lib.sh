# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Shared by the guest scripts: the identity handed to the emulator, what the
# tool must print for it, worked out here from those values alone, and a
# small reader of the SMBIOS bytes a guest copied out, to see what its
# firmware made of them. Sourced, not run.

# The identity every guest's firmware is given. The system serial ends in a
# space and the chassis serial holds a comma (written ",," on the emulator's
# command line) and a two-byte UTF-8 letter: the digest takes every byte as
# stored, trimming and converting nothing.
guest_baseboard_serial='TVK-BB-0042'
guest_system_serial='Tavik System 7781 '
guest_chassis_serial=$'CH,9/\xc3\xa9'
guest_uuid='d2b6f1a0-3c47-4e59-8a1b-2c3d4e5f6071'
guest_cpus=2

# In the tables without a usable identity the base board's Serial Number
# names string 4 of a structure that has only one.
broken_baseboard_string_index=4

# write_broken_baseboard FILE: a raw base board structure (type 2, length
# 0Fh, handle 0200h) for "-smbios file=". It takes the place of the one the
# emulator would build, and its Serial Number names a string it lacks.
write_broken_baseboard() {
  printf '\x02\x0f\x00\x02\x01\x01\x01\x04\x00\x01\x00\x00\x00\x0a\x00Broken\x00\x00' >"$1"
}

# qemu_value TEXT: TEXT as a value inside a comma-separated emulator option.
qemu_value() {
  printf '%s' "${1//,/,,}"
}

# smbios_options TABLES BLOB: the emulator's options for the tables, into the
# array smbios_args. TABLES is "complete" or "no-serial"; BLOB is where the
# broken base board is written for the latter.
smbios_options() {
  smbios_args=(-uuid "$guest_uuid"
    -smbios "type=1,serial=$(qemu_value "$guest_system_serial")"
    -smbios "type=3,serial=$(qemu_value "$guest_chassis_serial")")
  if [[ "$1" == no-serial ]]; then
    write_broken_baseboard "$2"
    smbios_args+=(-smbios "file=$2")
  else
    smbios_args+=(-smbios "type=2,serial=$(qemu_value "$guest_baseboard_serial")")
  fi
}

# The machine serial number: MD5 of the three serials in the order base
# board, system, chassis, in upper-case hexadecimal.
expected_machine_serial() {
  printf '%s%s%s' "$guest_baseboard_serial" "$guest_system_serial" "$guest_chassis_serial" |
    md5sum | cut -c1-32 | tr a-f A-F
}

# The UUID as the firmware stores it, in upper-case hexadecimal: since
# SMBIOS 2.6 its first three fields are stored little-endian, the other
# eight bytes in the order written.
expected_stored_uuid() {
  local hex=${guest_uuid//-/}
  hex=${hex^^}
  printf '%s' "${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2}${hex:10:2}${hex:8:2}${hex:14:2}${hex:12:2}${hex:16:16}"
}

# hex_of TEXT: TEXT's bytes in upper-case hexadecimal.
hex_of() {
  printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n' | tr a-f A-F
}

# --- reading the tables a guest copied out ---

# load_bytes FILE: the file's bytes as decimal numbers into the array bytes.
load_bytes() {
  mapfile -t bytes < <(od -An -v -tu1 "$1" | tr -s ' ' '\n' | sed '/^$/d')
}

# entry_point_anchor FILE: "_SM3_", "_SM_" or "none", by the file's first bytes.
entry_point_anchor() {
  local head
  head=$(head -c 5 "$1" | tr -c '_A-Z0-9' '.')
  case "$head" in
    _SM3_) echo _SM3_ ;;
    _SM_*) echo _SM_ ;;
    *) echo none ;;
  esac
}

# entry_point_version FILE: the SMBIOS version the entry point declares.
entry_point_version() {
  load_bytes "$1"
  case "$(entry_point_anchor "$1")" in
    _SM3_) echo "${bytes[7]}.${bytes[8]}" ;;
    _SM_) echo "${bytes[6]}.${bytes[7]}" ;;
  esac
}

# read_structures FILE: walks the structure table in FILE up to its
# End-of-Table structure and records, per structure in table order, its
# offset, type, length and handle (arrays s_offset, s_type, s_length,
# s_handle) and where its string set starts and ends (s_strings,
# s_strings_end: the first byte of its terminating zero pair). Fails when a
# structure runs past the file.
read_structures() {
  load_bytes "$1"
  s_offset=() s_type=() s_length=() s_handle=() s_strings=() s_strings_end=()
  local size=${#bytes[@]} offset=0 end type
  while ((offset + 4 <= size)); do
    type=${bytes[offset]}
    end=$((offset + bytes[offset + 1]))
    while ((end + 1 < size)) && ((bytes[end] != 0 || bytes[end + 1] != 0)); do
      end=$((end + 1))
    done
    ((end + 1 < size)) || return 1
    s_offset+=("$offset") s_type+=("$type") s_length+=("${bytes[offset + 1]}")
    s_handle+=("$((bytes[offset + 2] | bytes[offset + 3] << 8))")
    s_strings+=("$((offset + bytes[offset + 1]))") s_strings_end+=("$end")
    offset=$((end + 2))
    ((type == 127)) && break
  done
  return 0
}

# structures_of_type TYPE: the indexes of the structures of that type.
structures_of_type() {
  local i
  for i in "${!s_type[@]}"; do
    ((s_type[i] == $1)) && echo "$i"
  done
  return 0
}

# string_count I: how many strings structure I holds.
string_count() {
  local i=$1 at count=0 in_string=0
  for ((at = s_strings[i]; at < s_strings_end[i]; at++)); do
    if ((bytes[at] == 0)); then
      in_string=0
    elif ((!in_string)); then
      in_string=1 count=$((count + 1))
    fi
  done
  echo "$count"
}

# string_hex I N: string N of structure I in upper-case hexadecimal (empty
# for N 0 or a number beyond its strings).
string_hex() {
  local i=$1 n=$2 at number=0 in_string=0 hex=""
  for ((at = s_strings[i]; at < s_strings_end[i]; at++)); do
    if ((bytes[at] == 0)); then
      in_string=0
      continue
    fi
    ((in_string)) || { in_string=1 number=$((number + 1)); }
    ((number == n)) && hex+=$(printf '%02X' "${bytes[at]}")
  done
  printf '%s' "$hex"
}

# serial_number_index I: the string number in the Serial Number field (07h)
# of structure I (a system, base board or chassis structure).
serial_number_index() {
  echo "${bytes[s_offset[$1] + 7]}"
}

# uuid_hex I: the 16 bytes at 08h of system structure I, in stored order.
uuid_hex() {
  local at hex=""
  for ((at = s_offset[$1] + 8; at < s_offset[$1] + 24; at++)); do
    hex+=$(printf '%02X' "${bytes[at]}")
  done
  printf '%s' "$hex"
}

# emulators_can_run: whether QEMU's system emulators start on this machine.
# Both or neither: a machine where only one of them starts has a broken
# install, which is an error (it ends the script), never a reason to skip.
emulators_can_run() {
  local emulator missing=()
  for emulator in qemu-system-x86_64 qemu-system-aarch64; do
    echo quit | timeout 60 "$emulator" -machine none -nodefaults -no-user-config \
      -display none -monitor stdio >/dev/null 2>&1 || missing+=("$emulator")
  done
  ((${#missing[@]} == 0)) && return 0
  ((${#missing[@]} == 2)) && return 1
  echo "error: ${missing[*]} cannot run, though the other emulator can" >&2
  exit 1
}

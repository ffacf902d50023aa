# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Shared by the guest scripts: the tables handed to the emulator, the
# sample tables' structures (tests/sample-tables/structures, written by the
# fixtures' write-sample-tables), and what the tool must print for them,
# worked out from the same fixture values (tests/lib.sh). Sourced, not run.

source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

guest_cpus=2

# The string that the Serial Number names in baseboard-unreadable-serial,
# of the four it holds.
unreadable_serial_string=5

# smbios_options TABLES: the emulator's options for the tables, into the
# array smbios_args: each structure from its file, in the sample table's
# order, which the emulator keeps. TABLES is "complete" or "no-serial" (the
# base board's serial cannot be read).
smbios_options() {
  local board=baseboard
  [[ "$1" == no-serial ]] && board=baseboard-unreadable-serial
  smbios_args=()
  local structure
  for structure in "$board" system chassis; do
    smbios_args+=(-smbios "file=$sample_tables/structures/$structure")
  done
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

# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The shell library of every script check (tests/*/, bench/): how a check
# reports, how it skips, and how it runs a command on firmware tables of its
# choosing. Sourced, not run.
#
# Each check prints "ok" or "FAIL" with what it saw, and the script ends
# with finish: the count, and a status that says whether any check failed.
# A script that cannot run here ends with skip, status 77, which ctest
# counts as skipped (every script check is registered with
# SKIP_RETURN_CODE 77); there is no other way to skip.

tests_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The made-up machine's two firmware files, written once by
# write-sample-tables and committed; sample_tables_test.sh holds them to
# what the writer writes today.
sample_tables="$tests_dir/sample-tables"

# What the tool must print for the sample tables, worked out without it
# from the made-up machine's values (sample_firmware in
# tests/support/smbios_builder.cpp): the MD5 of its base board, system and
# chassis serials, in that order, and its UUID as stored.
sample_machine_serial() {
  printf '%s' BOARD-1 SYSTEM-1 CHASSIS-1 | md5sum | cut -c1-32 | tr a-f A-F
}
sample_uuid=4C5A0211930E47B8A61D007C2FE95831

# Where the kernel publishes the firmware tables.
tables_dir=/sys/firmware/dmi/tables

checks_passed=0
checks_failed=0
skipped_parts=()

pass() {
  checks_passed=$((checks_passed + 1))
  echo "  ok   $1"
}

fail() {
  checks_failed=$((checks_failed + 1))
  echo "  FAIL $1"
  shift
  local detail
  for detail in "$@"; do
    printf '%s\n' "$detail" | sed 's/^/       /'
  done
}

# expect_equal NAME EXPECTED ACTUAL
expect_equal() {
  if [[ "$2" == "$3" ]]; then
    pass "$1"
  else
    fail "$1" "expected:" "$2" "actual:" "$3"
  fi
}

# expect_success NAME COMMAND...: the command exits 0; its output is shown
# when it does not.
expect_success() {
  local name=$1 output
  shift
  if output=$("$@" 2>&1); then
    pass "$name"
  else
    fail "$name" "command failed: $*" "$output"
  fi
}

# skip REASON: ends the script, saying why nothing (more) ran, with the
# status that ctest counts as skipped. What ran before is counted.
skip() {
  echo "  SKIP $1"
  echo "$(basename "$0" .sh): $checks_passed passed, $checks_failed failed, skipped"
  ((checks_failed == 0)) || exit 1
  exit 77
}

# skip_part REASON: this part of the script cannot run here; the others
# go on, and finish reports the script skipped unless a check failed.
skip_part() {
  skipped_parts+=("$1")
  echo "  SKIP $1"
}

# finish [NAME]: prints the summary line, headed by NAME (the script's own
# name when none is given), and returns 1 when a check failed, 77 when a
# part was skipped, else 0.
finish() {
  local name=${1:-$(basename "$0" .sh)}
  echo "$name: $checks_passed passed, $checks_failed failed${skipped_parts[0]+, ${#skipped_parts[@]} part(s) skipped}"
  ((checks_failed == 0)) || return 1
  ((${#skipped_parts[@]} == 0)) || return 77
  return 0
}

# "${as_nobody[@]}" [-G GROUP]... -- COMMAND...: runs COMMAND as
# nobody:nogroup, with the supplementary groups given and no other. Needs
# root. runuser gives up root's capabilities before it executes COMMAND, so
# the exec itself is refused what nobody may not run or read; util-linux
# setpriv --reuid keeps them until the execve, and through it nobody could
# start a binary that only root and a group may run.
as_nobody=(runuser -u nobody -g nogroup)

# with_tables TABLES [--as-nobody] COMMAND...: runs COMMAND in a private
# mount namespace whose /sys/firmware/dmi/tables holds the two files of the
# folder TABLES (smbios_entry_point and DMI) as root-only files (0400), as
# the kernel publishes them; --as-nobody runs it as nobody:nogroup
# (as_nobody). Only that namespace sees the mount. Needs root. Returns
# COMMAND's status, or 125 when the tables could not be set up.
with_tables() {
  local tables=$1 as_user=()
  shift
  if [[ $1 == --as-nobody ]]; then
    as_user=("${as_nobody[@]}" --)
    shift
  fi
  unshare --mount --propagation private -- bash -c '
    tables=$1 tables_dir=$2
    shift 2
    mount -t tmpfs -o mode=0755 tavik-firmware /sys/firmware &&
      mkdir -p "$tables_dir" &&
      install -m 0400 -o root -g root "$tables/smbios_entry_point" "$tables/DMI" "$tables_dir/" ||
      exit 125
    exec "$@"
  ' bash "$tables" "$tables_dir" "${as_user[@]}" "$@"
}

# capture PREFIX COMMAND...: runs COMMAND with its standard output in
# PREFIX.out, its standard error in PREFIX.err and its exit status in
# PREFIX.status.
capture() {
  local prefix=$1
  shift
  "$@" >"$prefix.out" 2>"$prefix.err" </dev/null
  echo $? >"$prefix.status"
}

# describe_run PREFIX: a captured run as text, for a failure report.
describe_run() {
  echo "status $(cat "$1.status")"
  echo "stdout:"
  cat -A "$1.out"
  echo "stderr:"
  cat -A "$1.err"
}

# expect_same_run NAME EXPECTED ACTUAL: two captured runs printed the same
# bytes on both streams and ended with the same status.
expect_same_run() {
  if cmp -s "$2.out" "$3.out" && cmp -s "$2.err" "$3.err" && cmp -s "$2.status" "$3.status"; then
    pass "$1"
  else
    fail "$1" "expected:" "$(describe_run "$2")" "actual:" "$(describe_run "$3")"
  fi
}

# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Shared by the packaging checks: each check prints "ok" or "FAIL" with what
# it saw, and the script ends with the count and a status that says whether
# any check failed. Sourced, not run.

checks_passed=0
checks_failed=0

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

# expect_lintian_clean NAME DEB [LINTIAN OPTIONS...]: lintian reports no
# error and no warning on DEB. Notes at info level are shown but do not
# count. lintian's own remark that it runs as root is no finding.
expect_lintian_clean() {
  local name=$1 deb=$2 report
  shift 2
  report=$(lintian --fail-on none "$@" "$deb" 2>&1 | grep -v 'running with root privileges')
  if grep -qE '^[EW]: ' <<<"$report"; then
    fail "$name" "$report"
  else
    pass "$name"
    [[ -n "$report" ]] && printf '%s\n' "$report" | sed 's/^/       /'
  fi
  return 0
}

# Where the kernel publishes the firmware tables.
tables_dir=/sys/firmware/dmi/tables

# run_with_tables USER TABLES BINARY ARGS...: runs BINARY as USER (root or
# nobody) in a mount namespace where the firmware tables of the folder
# TABLES (smbios_entry_point and DMI) are root-only files at the real
# paths; prints its standard output and error and its exit status.
run_with_tables() {
  local user=$1 tables=$2
  shift 2
  local as_user=()
  [[ $user == nobody ]] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  unshare --mount --propagation private -- bash -c '
    set -e
    tables=$1 tables_dir=$2
    shift 2
    mount -t tmpfs -o mode=0755 tavik-firmware /sys/firmware
    mkdir -p "$tables_dir"
    install -m 0400 -o root -g root "$tables/smbios_entry_point" "$tables/DMI" "$tables_dir/"
    set +e
    "$@" 2>&1
    echo "exit status $?"
  ' bash "$tables" "$tables_dir" "${as_user[@]}" "$@"
}

# finish [NAME]: prints the summary line, headed by NAME (the script's own
# name when none is given), and returns non-zero when a check failed.
finish() {
  echo "${1:-$(basename "$0" .sh)}: $checks_passed passed, $checks_failed failed"
  ((checks_failed == 0))
}

# skip REASON: ends the script without failing, saying why nothing ran.
skip() {
  echo "  SKIP $1"
  echo "$(basename "$0" .sh): 0 passed, 0 failed, 1 skipped"
  exit 0
}

# The options that the usage text of BINARY lists, one per line, in its
# order: both names of each switch, then --help.
usage_options() {
  "$1" --help | grep -oE '^  (-[a-zA-Z]|--[a-z]+)(, --[a-z]+)?' | tr -d ',' | tr -s ' ' '\n' | sed '/^$/d'
}

# A gzip file made with -n records neither a file name (flag bit 3) nor a
# time stamp (bytes 4 to 7); -9 shows as 2 in the extra-flags byte 8.
is_reproducible_gzip() {
  local header
  header=$(od -An -tx1 -N9 "$1" | tr -d ' \n')
  [[ "$header" == 1f8b08[0-9a-f][0-9a-f]0000000002 ]] && (((16#${header:6:2} & 8) == 0))
}

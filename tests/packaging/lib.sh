# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# What only the packaging checks share, beside the library of every script
# check (tests/lib.sh), which it brings in. Sourced, not run.

source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

# expect_lintian_clean NAME DEB [LINTIAN OPTIONS...]: lintian reports no
# error and no warning on DEB (judge_lintian_report).
expect_lintian_clean() {
  local name=$1 deb=$2
  shift 2
  judge_lintian_report "$name" "$(lintian --fail-on none "$@" "$deb" 2>&1)"
}

# judge_lintian_report NAME REPORT: lintian's REPORT holds no error and no
# warning. Notes at info level are shown but do not count. lintian's own
# remark that it runs as root is no finding.
judge_lintian_report() {
  local name=$1 report
  report=$(grep -v 'running with root privileges' <<<"$2")
  if grep -qE '^[EW]: ' <<<"$report"; then
    fail "$name" "$report"
  else
    pass "$name"
    [[ -n "$report" ]] && printf '%s\n' "$report" | sed 's/^/       /'
  fi
  return 0
}

# expect_autopkgtest_ran_all OUTPUT_DIR: every test of debian/tests/control
# passed in the autopkgtest run that wrote OUTPUT_DIR; none was skipped,
# which a skippable test may be where the testbed cannot run it.
expect_autopkgtest_ran_all() {
  local summary
  summary=$(cat "$1/summary" 2>/dev/null)
  expect_equal "autopkgtest: every test ran and passed" "firmware-tables PASS
installed-files PASS" "$(awk '{ print $1, $2 }' <<<"$summary")"
}

# run_with_tables USER TABLES BINARY ARGS...: runs BINARY as USER (root or
# nobody) on the firmware tables of the folder TABLES at the real paths
# (with_tables); prints its standard output and error and its exit status.
run_with_tables() {
  local user=$1 tables=$2 as_user=()
  shift 2
  [[ $user == nobody ]] && as_user=(--as-nobody)
  with_tables "$tables" "${as_user[@]}" "$@" 2>&1
  echo "exit status $?"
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

# assemble_release RELEASE_DIR ARTEFACT_DIR...: empties RELEASE_DIR and
# copies into it the release artefacts of each ARTEFACT_DIR (the RPM
# folder, the Debian packages' folders), as a release is put together
# (docs/packaging.md): the artefacts alone, nothing written about them.
assemble_release() {
  local release=$1 folder artefact
  shift
  rm -rf "$release" && mkdir -p "$release" || return 1
  source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/release-artefacts.sh"
  for folder in "$@"; do
    while read -r artefact; do
      cp "$folder/$artefact" "$release/" || return 1
    done < <(release_artefacts "$folder")
  done
}

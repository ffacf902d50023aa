#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The Prometheus textfile export as node_exporter serves it. This build is
# installed into a scratch prefix; Debian's prometheus-node-exporter runs
# as its own user on 127.0.0.1 (a port of 9190-9199), its textfile
# collector reading a scratch directory. The service's own command line
# runs as root in a private mount namespace that holds a machine's
# firmware tables at the real paths and the scratch directory at the
# service's textfile directory; then the exporter is scraped with curl and
# every tavik_serial series compared with the tool's own report on the
# same tables: a good run, a failed one (no stale report left), and one
# with an empty hid.
#
#   bash tests/prometheus/textfile_test.sh BUILD_DIR DUMPS_DIR
set -uo pipefail
build=${1:?usage: textfile_test.sh BUILD_DIR DUMPS_DIR}
dumps=${2:?usage: textfile_test.sh BUILD_DIR DUMPS_DIR}
work=$(mktemp -d /tmp/tavik-prometheus.XXXXXX)
trap 'stop_started; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

((EUID == 0)) || skip "needs root: the private mount namespace and the root-only tables"
for program in prometheus-node-exporter curl unshare setpriv; do
  command -v "$program" >/dev/null || skip "no $program (scripts/test-stages/85-prometheus.packages)"
done
getent group "$exporter_group" >/dev/null || skip "no group $exporter_group (package prometheus-node-exporter)"
[[ -d $textfile_dir ]] || skip "no $textfile_dir (package prometheus-node-exporter)"

# The machines: the made-up sample machine, whose identity is complete;
# its table cut after 100 bytes, where the tool prints hid and then fails
# (no system UUID); a real QEMU guest without a base board, so an empty
# hid and still a success.
complete=$sample_tables
truncated=$work/truncated
no_base_board=$dumps/qemu-kvm-vm
mkdir "$truncated"
cp "$complete/smbios_entry_point" "$truncated/"
head -c 100 "$complete/DMI" >"$truncated/DMI"

echo "== Prometheus textfile export ($build)"
install_scratch_prefix
# The exporter's user must reach the scratch directory.
chmod 0755 "$work"
textfile=$work/textfile
mkdir -m 0755 "$textfile"

if start_exporter "$work/exporter.log" "$textfile"; then
  url=http://127.0.0.1:$port/metrics
else
  fail "node_exporter answers on a port of 9190-9199" "$(cat "$work/exporter.log")"
  finish
  exit
fi

# escape TEXT: TEXT as the exposition format writes a label value.
escape() {
  local text=${1//\\/\\\\}
  text=${text//\"/\\\"}
  printf '%s' "${text//$'\n'/\\n}"
}

# expected_series TOOL_RUN: the tavik_serial series (but the time stamp)
# that the tool's captured run TOOL_RUN must give, as node_exporter prints
# them: labels in name order.
expected_series() {
  if [[ $(cat "$1.status") == 0 ]]; then
    local hid uuid proc
    hid=$(sed -n '1s/^hid = "\(.*\)"$/\1/p' "$1.out")
    uuid=$(sed -n '2s/^system_uuid = "\(.*\)"$/\1/p' "$1.out")
    proc=$(sed -n '3s/^PROC = \(.*\)$/\1/p' "$1.out")
    echo "tavik_serial_info{hid=\"$hid\",proc=\"$proc\",system_uuid=\"$uuid\"} 1"
    echo "tavik_serial_success 1"
  else
    # The tool's error report, whole, is the reason.
    echo "tavik_serial_success{reason=\"$(escape "$(cat "$1.err")")\"} 0"
  fi
}

# check_export NAME TABLES WRITER_STATUS: runs the service's command on
# TABLES and checks what the exporter then serves and the file it read.
previous_inode=
check_export() {
  local name=$1 tables=$2 writer_status=$3 started finished scrape metrics=$textfile/tavik-serial.prom
  capture "$work/tool" with_tables "$tables" "$prefix/bin/tavik-serial" -r
  started=$(date +%s)
  run_service_command "$work/writer" "$tables" "$textfile"
  finished=$(date +%s)
  expect_equal "$name: the service's command exits $writer_status" "$writer_status" "$(cat "$work/writer.status")"
  scrape=$(curl -fsS "$url")
  expect_equal "$name: tavik_serial series, as the tool's report gives them" \
    "$(expected_series "$work/tool")" "$(grep '^tavik_serial_[a-z]*[{ ]' <<<"$scrape" | grep -v '^tavik_serial_last_run')"
  local stamp
  stamp=$(sed -n 's/^tavik_serial_last_run_timestamp_seconds //p' <<<"$scrape")
  if [[ -n $stamp ]] && awk -v s="$stamp" -v a="$started" -v b="$finished" 'BEGIN { exit !(s >= a && s <= b) }'; then
    pass "$name: the last run's time is the run's"
  else
    fail "$name: the last run's time is the run's" "expected between $started and $finished, got '$stamp'"
  fi
  expect_equal "$name: every family a gauge" "" "$(grep '^# TYPE tavik_serial_' <<<"$scrape" | grep -v ' gauge$')"
  expect_equal "$name: the exporter parsed the file" "node_textfile_scrape_error 0" \
    "$(grep '^node_textfile_scrape_error ' <<<"$scrape")"
  # Readable by root and the exporter's group alone: the serials stay as
  # private as the root-only tables.
  expect_equal "$name: owner, group and mode" "root $exporter_group 640" "$(stat -c '%U %G %a' "$metrics")"
  if setpriv --reuid=nobody --regid=nogroup --clear-groups -- cat "$metrics" >/dev/null 2>&1; then
    fail "$name: other users cannot read the file"
  else
    pass "$name: other users cannot read the file"
  fi
  # Replaced by a rename: a new file every run, and no other file left
  # behind for the collector.
  local inode
  inode=$(stat -c %i "$metrics")
  if [[ $inode != "$previous_inode" ]]; then
    pass "$name: the file is a new one, renamed into place"
  else
    fail "$name: the file is a new one, renamed into place" "the same inode $inode as before"
  fi
  previous_inode=$inode
  expect_equal "$name: nothing else in the textfile directory" "tavik-serial.prom" "$(ls -A "$textfile")"
}

# Debian's /var/lib/prometheus, the exporter user's home, belongs to that
# user, who could swap the textfile directory for a folder of its own: the
# service's command refuses it, changing nothing.
run_service_command "$work/stock" "$complete" "$textfile" 'chown '"$exporter_group"' "${directory%/*}"'
expect_equal "the exporter user's home as Debian has it: refused, exits 3, nothing written" "3" \
  "$(cat "$work/stock.status")$(ls -A "$textfile")"
check_export "complete identity" "$complete" 0
check_export "truncated table, after a good run" "$truncated" 1
# A directory that takes no more bytes (a full disk): the old file must
# go, so that no series outlives the run, and the command says so.
# Inside the namespace, a full tmpfs of one page stands in for the
# textfile directory, holding an old file and a filler.
run_service_command "$work/full" "$complete" "$textfile" '
  mount -t tmpfs -o size=4k tavik-full "$directory" &&
    echo "tavik_serial_success 1" >"$directory/tavik-serial.prom" &&
    { dd if=/dev/zero of="$directory/filler" bs=1k 2>/dev/null; true; }' 'echo "status $status"; ls -A "$directory"'
expect_equal "full directory: exits 2, the old file removed, only the filler left" "status 2"$'\n'"filler" \
  "$(cat "$work/full.out")"

if [[ -d $no_base_board ]]; then
  check_export "no base board" "$no_base_board" 0
else
  skip_part "no base board: no real tables in $dumps"
fi
finish

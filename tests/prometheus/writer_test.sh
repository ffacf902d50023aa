#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The Prometheus writer as installed, on what no real tool prints: a
# stand-in tool (-t) gives each report and failure of the table below, and
# the file written is compared byte for byte with the text exposition
# format, the time stamp aside, which must be the run's. Then the
# directories the writer must refuse, as root, and those it must take: a
# refused one is left exactly as it was.
#
#   bash tests/prometheus/writer_test.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: writer_test.sh BUILD_DIR}
work=$(mktemp -d /tmp/tavik-prometheus-writer.XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

((EUID == 0)) || skip "needs root: the file goes to root and the exporter's group, the folders to other users"
getent group "$exporter_group" >/dev/null || skip "no group $exporter_group (package prometheus-node-exporter)"
getent passwd nobody >/dev/null || skip "no user nobody"

echo "== Prometheus writer with a stand-in tool ($build)"
install_scratch_prefix
chmod 0755 "$work"

# The stand-in prints the files of the case folder named in its
# environment, then ends with the status of its file, or by the signal
# named there.
stand_in=$work/stand-in
cat >"$stand_in" <<'EOF'
#!/bin/sh
[ "$1" = -r ] || exit 99
cat "$TAVIK_STAND_IN_CASE/out"
cat "$TAVIK_STAND_IN_CASE/err" >&2
status=$(cat "$TAVIK_STAND_IN_CASE/status")
case $status in
  TERM) kill -TERM $$ ;;
esac
exit "$status"
EOF
chmod 0755 "$stand_in"

# The file of a run, but its time stamp, as the exposition format has it:
# each family's HELP and TYPE lines, and the series that INFO and SUCCESS
# give (INFO empty: a failed run shows no report).
expected_file() {
  local info=$1 success=$2
  echo '# HELP tavik_serial_info The vendor report of tavik-serial -r, its values exactly as printed.'
  echo '# TYPE tavik_serial_info gauge'
  [[ -z $info ]] || printf '%s\n' "$info"
  echo '# HELP tavik_serial_success Whether the last run of tavik-serial -r succeeded; reason says why it failed.'
  echo '# TYPE tavik_serial_success gauge'
  printf '%s\n' "$success"
  echo '# HELP tavik_serial_last_run_timestamp_seconds When the last run of tavik-serial -r ended, in seconds since the epoch.'
  echo '# TYPE tavik_serial_last_run_timestamp_seconds gauge'
  echo 'tavik_serial_last_run_timestamp_seconds STAMP'
}

# check_file NAME FILE STARTED FINISHED INFO SUCCESS: FILE is the expected
# file, its time stamp within the run.
check_file() {
  local name=$1 file=$2 started=$3 finished=$4 stamp
  stamp=$(sed -n 's/^tavik_serial_last_run_timestamp_seconds \([0-9]*\)$/\1/p' "$file")
  expect_equal "$name: the file, byte for byte" "$(expected_file "$5" "$6"; echo end)" \
    "$(sed 's/^\(tavik_serial_last_run_timestamp_seconds\) [0-9]*$/\1 STAMP/' "$file"; echo end)"
  if [[ -n $stamp ]] && ((stamp >= started && stamp <= finished)); then
    pass "$name: the time stamp is the run's"
  else
    fail "$name: the time stamp is the run's" "expected between $started and $finished, got '$stamp'"
  fi
}

textfile=$work/textfile
mkdir -m 0755 "$textfile"
# stand_in_case NAME OUT ERR STATUS WRITER_STATUS INFO SUCCESS: the
# stand-in prints OUT and ERR (printf %b escapes) and ends with STATUS;
# the writer must end with WRITER_STATUS and write the file that INFO and
# SUCCESS give, literally.
stand_in_case() {
  local name=$1 case_dir=$work/case started finished
  rm -rf "$case_dir"
  mkdir "$case_dir"
  printf '%b' "$2" >"$case_dir/out"
  printf '%b' "$3" >"$case_dir/err"
  echo "$4" >"$case_dir/status"
  started=$(date +%s)
  capture "$work/run" env TAVIK_STAND_IN_CASE="$case_dir" "$writer" -t "$stand_in" -g "$exporter_group" "$textfile"
  finished=$(date +%s)
  expect_equal "$name: exits $5" "$5" "$(cat "$work/run.status")"
  check_file "$name" "$textfile/tavik-serial.prom" "$started" "$finished" "$6" "$7"
}

hid='hid = "0BFD2F11AAE1769E45114E426DDDFFAE"\n'
uuid='system_uuid = "44454C4C590010358039C6C04F5A4B33"\n'
proc='PROC = 12\n'
info='tavik_serial_info{hid="0BFD2F11AAE1769E45114E426DDDFFAE",system_uuid="44454C4C590010358039C6C04F5A4B33",proc="12"} 1'
good='tavik_serial_success 1'
stand_in_case "a whole report" "$hid$uuid$proc" '' 0 \
  0 "$info" "$good"
stand_in_case "an empty hid" "hid = \"\"\n$uuid$proc" '' 0 \
  0 'tavik_serial_info{hid="",system_uuid="44454C4C590010358039C6C04F5A4B33",proc="12"} 1' "$good"
stand_in_case "a reason with each character the format escapes" '' \
  'Error: a \\ backslash, a " quote\nand a second line\n\n' 1 \
  1 '' 'tavik_serial_success{reason="Error: a \\ backslash, a \" quote\nand a second line"} 0'
stand_in_case "a reason that is not UTF-8" '' '\xff\xfe bad \xc3( and \xed\xa0\x80 bytes, \xc3\xa9 kept\n' 1 \
  1 '' 'tavik_serial_success{reason="�� bad �( and ��� bytes, é kept"} 0'
stand_in_case "a fourth line" "$hid$uuid$proc"'extra = 1\n' '' 0 \
  1 '' 'tavik_serial_success{reason="the report goes on after its PROC line"} 0'
stand_in_case "no hid line" "$uuid$proc" '' 0 \
  1 '' "tavik_serial_success{reason=\"the report's line 1 is not its hid line\"} 0"
stand_in_case "no system_uuid line" "$hid$proc" '' 0 \
  1 '' "tavik_serial_success{reason=\"the report's line 2 is not its system_uuid line\"} 0"
stand_in_case "no PROC line" "$hid$uuid" '' 0 \
  1 '' 'tavik_serial_success{reason="the report ends before its PROC line"} 0'
stand_in_case "no line feed after PROC" "$hid${uuid}PROC = 12" '' 0 \
  1 '' "tavik_serial_success{reason=\"the report's line 3 is not its PROC line\"} 0"
stand_in_case "a quote and a backslash in a value" 'hid = "0BFD2F11AAE1769E45114E426DDD\\"\\\\"\n'"$uuid$proc" '' 0 \
  1 '' "tavik_serial_success{reason=\"the report's line 1 is not its hid line\"} 0"
stand_in_case "a silent failure" "$hid" '' 3 \
  1 '' 'tavik_serial_success{reason="exit status 3"} 0'
stand_in_case "a tool ended by a signal" '' '' TERM \
  1 '' 'tavik_serial_success{reason="killed by signal 15"} 0'

# A flood of standard error: the label keeps a few hundred bytes, cut
# between characters, and says that it was cut.
x297=$(printf 'x%.0s' {1..297})
x296=${x297%x}
stand_in_case "3 MB of standard error" '' "$(head -c 3000000 /dev/zero | tr '\0' x)" 1 \
  1 '' "tavik_serial_success{reason=\"$x297…\"} 0"
stand_in_case "a character across the cut" '' "${x296}é and more" 1 \
  1 '' "tavik_serial_success{reason=\"$x296…\"} 0"

started=$(date +%s)
capture "$work/run" "$writer" -t "$work/no-such-tool" -g "$exporter_group" "$textfile"
finished=$(date +%s)
expect_equal "no tool: exits 1" 1 "$(cat "$work/run.status")"
check_file "no tool" "$textfile/tavik-serial.prom" "$started" "$finished" '' \
  "tavik_serial_success{reason=\"no executable $work/no-such-tool: No such file or directory (os error 2)\"} 0"
expect_equal "owner, group and mode" "root $exporter_group 640" "$(stat -c '%U %G %a' "$textfile/tavik-serial.prom")"
expect_equal "nothing else in the directory" "tavik-serial.prom" "$(ls -A "$textfile")"

# The writer run without -t runs the tool installed beside it.
capture "$work/run" "$writer" -g "$exporter_group" "$textfile"
if [[ $(cat "$work/run.status") == [01] ]] && ! grep -q 'no executable' "$textfile/tavik-serial.prom"; then
  pass "without -t: the installed tool"
else
  fail "without -t: the installed tool" "$(describe_run "$work/run")" "$(cat "$textfile/tavik-serial.prom")"
fi
mv "$prefix/bin/tavik-serial" "$work/moved-tool"
capture "$work/run" "$writer" -g "$exporter_group" "$textfile"
mv "$work/moved-tool" "$prefix/bin/tavik-serial"
expect_equal "without -t, the installed tool gone: the reason names it" \
  "tavik_serial_success{reason=\"no executable $prefix/bin/tavik-serial: No such file or directory (os error 2)\"} 0" \
  "$(grep '^tavik_serial_success' "$textfile/tavik-serial.prom")"

echo "== Directories the writer refuses"
whole_case=$work/whole
mkdir "$whole_case"
printf '%b' "$hid$uuid$proc" >"$whole_case/out"
: >"$whole_case/err"
echo 0 >"$whole_case/status"
# directory_case NAME STATUS SETUP: SETUP (a shell command, run in a fresh
# folder $base that root owns, mode 0755) leaves the target at $base/t.
# Each target starts with an old file; a refused run (status 3) must leave
# it and everything else as it was, a run that writes replaces it.
directory_case() {
  local name=$1 status=$2 base
  base=$(mktemp -d "$work/base.XXXXXX")
  chmod 0755 "$base"
  mkdir -m 0755 "$base/t"
  echo old >"$base/t/tavik-serial.prom"
  if ! (cd "$base" && base=$base && eval "$3"); then
    fail "$name: set-up"
    return
  fi
  local before after
  before=$(cd "$base" && find . -printf '%p %u %g %m %s\n' | sort)
  capture "$work/run" env TAVIK_STAND_IN_CASE="$whole_case" "$writer" -t "$stand_in" -g "$exporter_group" "$base/t"
  after=$(cd "$base" && find . -printf '%p %u %g %m %s\n' | sort)
  expect_equal "$name: exits $status" "$status" "$(cat "$work/run.status")"
  case $status in
    3) expect_equal "$name: nothing changed" "$before" "$after"
      grep -q "^prometheus-textfile: refusing $base/t: the folder .* who could change what root writes there\$" "$work/run.err" &&
        pass "$name: says why" || fail "$name: says why" "$(cat "$work/run.err")" ;;
    0) expect_equal "$name: the report written" "$info" "$(grep '^tavik_serial_info' "$base/t/tavik-serial.prom")" ;;
  esac
}
directory_case "root's folder in a sticky folder everyone writes" 0 'true'
directory_case "the folder owned by another user" 3 'chown nobody t'
directory_case "the folder writable by a group not root's" 3 'chgrp nogroup t && chmod 0775 t'
directory_case "the folder writable by root's group" 0 'chgrp root t && chmod 0775 t'
directory_case "the folder writable by everyone" 3 'chmod 0777 t'
directory_case "the folder writable by everyone, sticky" 0 'chmod 1777 t'
directory_case "a folder above it owned by another user" 3 'chown nobody "$base"'
directory_case "a folder above it writable by everyone" 3 'chmod 0777 "$base"'
directory_case "a folder above it reached through root's link" 0 \
  'mkdir -m 0755 real && mv t real/t && ln -s real link && ln -s link/t t'
directory_case "root's link to it through a folder another user owns" 3 \
  'mkdir -m 0755 other && chown nobody other && mv t other/t && ln -s other/t t'
capture "$work/run" "$writer" -t "$stand_in" -g "$exporter_group" "$work/no-such-folder"
expect_equal "a folder that does not exist: exits 2" 2 "$(cat "$work/run.status")"
finish

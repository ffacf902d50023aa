#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Whole-process figures of the tool next to the floor program and Debian's
# dmidecode, measured on one machine's real tables. bench/run starts it
# with those tables at the real sysfs paths in a private mount namespace
# (with_tables, tests/lib.sh).
#
#   process_figures.sh BENCH_DIR TOOL WORK_DIR ROUNDS RUNS SHARED_TOOL SHARED_FLOOR
#
# TOOL is the static release binary, a static PIE; BENCH_DIR holds the floor
# programs and the tool linked as a plain static executable
# (tavik-serial-static). The floor the tool is judged against is floor-pie,
# the floor program linked as a static PIE like the tool; the plain static
# floor and tool are timed beside them, unjudged, to show what that link
# mode costs a run. SHARED_TOOL is the tool linked against the system's
# libraries, as the packages ship it, judged against SHARED_FLOOR, the
# floor program loading the same shared libraries.
#
# Prints one tab-separated line per figure:
#   check <figure> <value> <target> <holds|FAILS>
set -euo pipefail
export LC_ALL=C

bench="$1" tool="$2" work="$3" rounds="$4" runs="$5" tool_shared="$6" floor_shared="$7"
floor_plain="$bench/floor"
floor="$bench/floor-pie"
tool_static="$bench/tavik-serial-static"

check() { printf 'check\t%s\t%s\t%s\t%s\n' "$@"; }
verdict() { awk -v a="$1" -v op="$2" -v b="$3" 'BEGIN {
  ok = (op == "<=") ? (a <= b) : (a >= b); print ok ? "holds" : "FAILS" }'; }

# --- Time: every command in each round, the order turned by one each round
# so that none always runs right after another; each command's figure is
# the median of its per-round medians. Many short rounds follow the load of
# a shared machine more closely than a few long ones.
commands=(
  "$floor"
  "$floor_plain"
  "$tool"
  "$tool_static"
  "$floor_shared"
  "$tool_shared"
  "$tool -r"
  "$tool -u"
  "dmidecode -s system-serial-number"
  "dmidecode -s system-uuid"
)
for ((round = 0; round < rounds; round++)); do
  ordered=()
  for ((i = 0; i < ${#commands[@]}; i++)); do
    ordered+=("${commands[(i + round) % ${#commands[@]}]}")
  done
  if ! hyperfine -N --output=pipe --style none --warmup 5 --runs "$runs" \
    --export-csv "$work/round-$round.csv" "${ordered[@]}" >/dev/null 2>"$work/hyperfine.err"; then
    cat "$work/hyperfine.err" >&2
    exit 1
  fi
done

# Median in microseconds of one command over the rounds.
median_us() {
  local command="$1"
  for csv in "$work"/round-*.csv; do
    awk -F, -v c="$command" 'NR > 1 && $1 == c { print $4 * 1e6 }' "$csv"
  done | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

floor_us="$(median_us "$floor")"
floor_plain_us="$(median_us "$floor_plain")"
tool_us="$(median_us "$tool")"
tool_static_us="$(median_us "$tool_static")"
floor_shared_us="$(median_us "$floor_shared")"
tool_shared_us="$(median_us "$tool_shared")"
report_us="$(median_us "$tool -r")"
uuid_us="$(median_us "$tool -u")"
dmi_serial_us="$(median_us "dmidecode -s system-serial-number")"
dmi_uuid_us="$(median_us "dmidecode -s system-uuid")"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

for row in "floor program (static PIE)|$floor_us" "floor program, plain static link|$floor_plain_us" \
  "tool, default mode|$tool_us" \
  "tool, default mode, plain static link|$tool_static_us" "tool -r|$report_us" "tool -u|$uuid_us" \
  "floor program, same shared libraries as the packaged tool|$floor_shared_us" \
  "tool linked against the system's libraries, default mode|$tool_shared_us" \
  "dmidecode -s system-serial-number|$dmi_serial_us" "dmidecode -s system-uuid|$dmi_uuid_us"; do
  check "median time: ${row%%|*}" "$(printf '%.1f us' "${row##*|}")" "-" "(figure)"
done
r="$(ratio "$tool_us" "$floor_us")"
check "time: default mode / floor" "${r}x" "<= 1.10x" "$(verdict "$r" '<=' 1.10)"
r="$(ratio "$report_us" "$floor_us")"
check "time: -r / floor" "${r}x" "<= 1.10x" "$(verdict "$r" '<=' 1.10)"
# What the static PIE link mode itself costs a run, shown but not judged:
# the same programs linked as plain static executables.
check "time: floor, static PIE / plain static link" "$(ratio "$floor_us" "$floor_plain_us")x" "-" "(figure)"
check "time: default mode, plain static link / plain static floor" \
  "$(ratio "$tool_static_us" "$floor_plain_us")x" "-" "(figure)"
r="$(ratio "$dmi_serial_us" "$tool_us")"
check "time: dmidecode -s system-serial-number / default mode" "${r}x" ">= 1.50x" "$(verdict "$r" '>=' 1.50)"
r="$(ratio "$dmi_uuid_us" "$uuid_us")"
check "time: dmidecode -s system-uuid / -u" "${r}x" ">= 1.50x" "$(verdict "$r" '>=' 1.50)"
# The packaged tool: against a floor that loads the same shared libraries,
# the loader's work for libstdc++ being in both; what the shared link costs
# over the static one, and dmidecode against it, shown.
r="$(ratio "$tool_shared_us" "$floor_shared_us")"
check "time: shared-library tool / same-libraries floor" "${r}x" "<= 1.00x" "$(verdict "$r" '<=' 1.00)"
check "time: shared-library tool / static tool" "$(ratio "$tool_shared_us" "$tool_us")x" "-" "(figure)"
check "time: dmidecode -s system-serial-number / shared-library tool" \
  "$(ratio "$dmi_serial_us" "$tool_shared_us")x" "-" "(figure)"

# --- System calls: per call name, as strace -c -f counts them.
syscall_counts() {
  local out
  out="$(mktemp -p "$work" strace.XXXXXX)"
  strace -c -f -o "$out" "$@" >/dev/null
  # Rows: % time, seconds, usecs/call, calls, [errors], name.
  awk '$1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" { print $NF, $4 }' "$out" | sort
}
total_calls() { awk '{ n += $2 } END { print n + 0 }'; }

# The calls a run of `tool` makes beyond the floor's, as "name:count ...".
extra_calls() {
  join -a 1 -e 0 -o 0,1.2,2.2 <(syscall_counts "$@") <(syscall_counts "$floor") |
    awk '$2 > $3 { printf "%s%s:%d", sep, $1, $2 - $3; sep = " " }'
}

# What the work needs beyond the floor's: the process set-up (one poll that
# finds closed standard descriptors, SIGPIPE and SIGXFSZ ignored), closing
# inherited descriptors before the first read (close_range), finding which
# user namespace it runs in before the first read (its own /proc folder,
# opened and checked to be procfs and this process's: openat, fstatfs, a
# statx for the mount of the folder and of "ns/user", getpid and a look at
# its own thread, the namespace's inode, close), a root run's /dev/null on
# standard input (close, openat), giving up
# privileges once the files are read (a root run's groups and ids, after
# asking whether it is root; non-dumpable and no_new_privs, two prctl; the
# capset that empties every capability set); for -r, two more result lines
# and get_nprocs reading /sys/devices/system/cpu/online.
within_allowance() {
  local extra="$1" allowance="$2"
  awk -v extra="$extra" -v allowed="$allowance" 'BEGIN {
    n = split(allowed, a, " "); for (i = 1; i <= n; i++) { split(a[i], kv, ":"); limit[kv[1]] += kv[2] }
    n = split(extra, e, " "); for (i = 1; i <= n; i++) { split(e[i], kv, ":"); if (kv[2] > limit[kv[1]] + 0) bad = 1 }
    print bad ? "FAILS" : "holds" }'
}

setup_allowance="poll:1 rt_sigaction:2 close_range:1 openat:2 fstatfs:1 statx:2 getpid:1 newfstatat:2"
setup_allowance+=" close:2 getresuid:1 setgroups:1 setresgid:1 setresuid:1 prctl:2 capset:1"
floor_calls="$(syscall_counts "$floor" | total_calls)"
for mode in default -r; do
  args=()
  allowance="$setup_allowance"
  if [[ "$mode" == -r ]]; then
    args=(-r)
    allowance="$setup_allowance write:2 openat:1 read:1 close:1"
  fi
  calls="$(syscall_counts "$tool" "${args[@]}" | total_calls)"
  extra="$(extra_calls "$tool" "${args[@]}")"
  check "system calls: $mode (floor $floor_calls)" "$calls (+ ${extra:-none})" \
    "+ ${allowance// /, }" "$(within_allowance "$extra" "$allowance")"
done

# --- Peak memory: maximum resident set size, and minor page faults (each
# costs far more than an instruction: they are most of a short run's cost),
# medians of a few runs.
memory_figure() {
  local field="$1"
  shift
  for _ in 1 2 3 4 5; do
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: -v f="$field" '$1 ~ f { print $2 + 0 }'
  done | sort -n | sed -n 3p
}
peak_kib() { memory_figure "Maximum resident set size" "$@"; }
page_faults() { memory_figure "Minor .reclaiming a frame. page faults" "$@"; }

floor_kib="$(peak_kib "$floor")"
check "page faults: floor" "$(page_faults "$floor")" "-" "(figure)"
check "page faults: floor, plain static link" "$(page_faults "$floor_plain")" "-" "(figure)"
for mode in default -r; do
  args=()
  [[ "$mode" == -r ]] && args=(-r)
  check "page faults: $mode" "$(page_faults "$tool" "${args[@]}")" "-" "(figure)"
  kib="$(peak_kib "$tool" "${args[@]}")"
  over=$((kib - floor_kib))
  check "peak memory: $mode (floor $floor_kib KiB)" "$kib KiB (+$over KiB)" "<= floor + 512 KiB" \
    "$(verdict "$over" '<=' 512)"
done

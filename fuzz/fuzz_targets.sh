#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The fuzzing run of a built fuzz tree (preset fuzz): writes the seeds,
# replays every input kept in fuzz/regressions/TARGET, then runs every
# TARGET for SECONDS seconds, one job per target at once, and prints each
# one's executions, coverage and findings. ctest runs it as the test fuzz
# (label fuzz, fuzz/CMakeLists.txt); fuzz/run builds the tree and runs it.
#
#   fuzz_targets.sh BUILD SECONDS TARGET...
#
# What it keeps in BUILD is listed in fuzz/run. Exits non-zero when a kept
# input fails again or a new finding is made.
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=$1 seconds=$2
shift 2
targets=("$@")
niceness="${TAVIK_FUZZ_NICE:-10}"

rm -rf "$build/seeds"
"$build/fuzz/fuzz_seeds" "$build/seeds" || exit 1

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1"

# The seed folder of a target: fuzz_X reads seeds/X.
seed_dir() { echo "$build/seeds/${1#fuzz_}"; }

failed=0
for target in "${targets[@]}"; do
  # Every kept input has a .license file beside it, which is no input.
  kept=()
  for input in "$repo/fuzz/regressions/$target"/*; do
    [[ "$input" == *.license ]] || kept+=("$input")
  done
  # An empty folder would make the replay pass with nothing replayed.
  [[ ${#kept[@]} -gt 0 && -e "${kept[0]}" ]] || { echo "$target: no inputs kept in fuzz/regressions/$target" >&2; exit 1; }
  if "$build/fuzz/$target" -runs=1 "${kept[@]}" >"$build/replay-$target.log" 2>&1; then
    echo "$target: ${#kept[@]} kept inputs replayed, all pass"
  else
    echo "$target: a kept input in fuzz/regressions/$target fails again:"
    grep -E 'property broken|ERROR: |runtime error|Running: ' "$build/replay-$target.log" | tail -5
    failed=1
  fi
done

mkdir -p "$build/logs"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  nice -n "$niceness" "$build/fuzz/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -dict="$repo/fuzz/smbios.dict" -print_final_stats=1 ${TAVIK_FUZZ_FLAGS:-} \
    -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$target" "$(seed_dir "$target")" >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

echo "fuzzing ${targets[*]} for $seconds s each"
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  wait "${pids[$i]}"
  status=$?
  log="$build/logs/$target.log"
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  per_second="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  edges="$(grep -oE 'Loaded [0-9]+ modules +\([0-9]+ inline 8-bit counters' "$log" | grep -oE '[0-9]+ inline' | cut -d' ' -f1)"
  last="$(grep -E '^#[0-9]+' "$log" | tail -1)"
  coverage="$(grep -oE 'cov: [0-9]+' <<<"$last" | cut -d' ' -f2)"
  features="$(grep -oE 'ft: [0-9]+' <<<"$last" | cut -d' ' -f2)"
  corpus="$(grep -oE 'corp: [0-9]+/[0-9]+(b|Kb|Mb)' <<<"$last" | cut -d' ' -f2)"
  findings=("$build/findings/$target"/*)
  [[ -e "${findings[0]}" ]] || findings=()
  printf '%s: %s executions (%s/s), coverage %s of %s edges, %s features, corpus %s, %d findings\n' \
    "$target" "${executions:-?}" "${per_second:-?}" "${coverage:-?}" "${edges:-?}" "${features:-?}" \
    "${corpus:-?}" "${#findings[@]}"
  if ((status != 0 || ${#findings[@]})); then
    failed=1
    grep -E 'property broken|ERROR: |runtime error|SUMMARY' "$log" | head -5
    for finding in "${findings[@]}"; do
      echo "  finding: $finding (fix it, then keep it: cp it to fuzz/regressions/$target/, with a .license file like the others)"
    done
  fi
done
exit "$failed"

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Installs what the tests need (on Debian 12, with apt-get) and runs every
# test stage in scripts/test-stages/, in name order. Each stage is a script
# NN-name.sh; the Debian packages it needs are listed one per line in
# NN-name.packages beside it (PACKAGE:arm64 for another architecture's
# build). Exits non-zero when any stage fails.
#
#   bash scripts/test.sh            every stage
#   bash scripts/test.sh 10 30      only the stages whose names start so
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
stages_dir="$repo/scripts/test-stages"

selected=()
for stage in "$stages_dir"/*.sh; do
  name="$(basename "$stage" .sh)"
  if (($# == 0)); then
    selected+=("$stage")
  else
    for prefix in "$@"; do
      [[ "$name" == "$prefix"* ]] && selected+=("$stage")
    done
  fi
done

# A selection that matches nothing is a mistake (a mistyped prefix), never
# a pass.
if ((${#selected[@]} == 0)); then
  echo "error: no stage in $stages_dir matches: $*" >&2
  exit 1
fi

# Install the packages of the selected stages that are missing.
source "$repo/scripts/install-packages.sh"
lists=()
for stage in "${selected[@]}"; do
  lists+=("${stage%.sh}.packages")
done
install_missing_packages "${lists[@]}" || exit 1

passed=0
failed=0
failed_names=()
for stage in "${selected[@]}"; do
  name="$(basename "$stage" .sh)"
  echo "== stage $name"
  start=$SECONDS
  if bash "$stage"; then
    passed=$((passed + 1))
    echo "== stage $name passed ($((SECONDS - start)) s)"
  else
    failed=$((failed + 1))
    failed_names+=("$name")
    echo "== stage $name FAILED ($((SECONDS - start)) s)"
  fi
done

echo
((failed)) && echo "failed stages: ${failed_names[*]}"
echo "stages: $passed passed, $failed failed"
((failed == 0))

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
#   bash scripts/test.sh --help     this usage and the stages; runs none
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
stages_dir="$repo/scripts/test-stages"

usage() {
  echo "usage: bash scripts/test.sh [PREFIX...]"
  echo "Installs the packages the selected stages need and runs them in name order:"
  echo "every stage, or those whose names start with a PREFIX. The stages:"
  local stage
  for stage in "$stages_dir"/*.sh; do
    echo "  $(basename "$stage" .sh)"
  done
}
case ${1:-} in
  -h | --help) usage; exit 0 ;;
  -*) usage >&2; exit 2 ;;
esac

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

# Each stage reports its own checks (through ctest where it runs any); this
# loop only says which stages failed.
failed=()
for stage in "${selected[@]}"; do
  name="$(basename "$stage" .sh)"
  echo "== stage $name"
  start=$SECONDS
  if bash "$stage"; then
    echo "== stage $name passed ($((SECONDS - start)) s)"
  else
    failed+=("$name")
    echo "== stage $name FAILED ($((SECONDS - start)) s)"
  fi
done

if ((${#failed[@]})); then
  echo "failed stages: ${failed[*]}"
  exit 1
fi
echo "every stage passed"

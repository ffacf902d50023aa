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
packages=()
for stage in "${selected[@]}"; do
  list="${stage%.sh}.packages"
  [[ -f "$list" ]] || continue
  while read -r package; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || packages+=("$package")
  done <"$list"
done
if ((${#packages[@]})); then
  echo "== installing: ${packages[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  ((EUID == 0)) || sudo_cmd=(sudo)
  # A package named PACKAGE:ARCH is another architecture's build (multiarch):
  # dpkg must know that architecture before apt-get update fetches its lists.
  for arch in $(printf '%s\n' "${packages[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    if [[ "$arch" != "$(dpkg --print-architecture)" ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      echo "== adding the $arch architecture to dpkg"
      "${sudo_cmd[@]}" dpkg --add-architecture "$arch" || exit 1
    fi
  done
  "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}" || {
    echo "error: could not install ${packages[*]}" >&2
    exit 1
  }
fi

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

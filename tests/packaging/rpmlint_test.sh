#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# rpmlint reports no error and no warning on each package given (source and
# binary RPMs), or on every package under each FOLDER given.
# packaging/rpmlint.toml says why the few findings that cannot be avoided
# are filtered.
#
#   bash tests/packaging/rpmlint_test.sh PACKAGE.rpm|FOLDER...
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

(($#)) || { echo "usage: rpmlint_test.sh PACKAGE.rpm|FOLDER..." >&2; exit 2; }
packages=()
for given in "$@"; do
  if [[ -d "$given" ]]; then
    mapfile -t -O "${#packages[@]}" packages < <(find "$given" -name '*.rpm' | sort)
  else
    packages+=("$given")
  fi
done
echo "== rpmlint"
for package in "${packages[@]}"; do
  report=$(rpmlint -c "$repo/packaging/rpmlint.toml" "$package" 2>&1)
  if grep -qE ': [EW]: ' <<<"$report" || ! grep -q ' 0 errors, 0 warnings' <<<"$report"; then
    fail "$(basename "$package"): no error or warning" "$report"
  else
    pass "$(basename "$package"): no error or warning"
  fi
done
finish

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Install tree, man page, bash completion, Debian package (lintian and a
# dpkg install-remove cycle), the capability option, and reproducible
# release builds. Builds the release in build/packaging unless
# TAVIK_PACKAGING_BUILD_DIR names another folder.
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TAVIK_PACKAGING_BUILD_DIR:-$repo/build/packaging}"
checks="$repo/tests/packaging"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_WERROR=ON \
  -DTAVIK_INSTALL_SETCAP=OFF >/dev/null &&
  cmake --build "$build" &&
  rm -f "$build"/tavik-serial_*.deb &&
  (cd "$build" && cpack -G DEB) || exit 1
binary="$build/src/tavik-serial"
deb=$(ls "$build"/tavik-serial_*.deb)

failed=()
run() {
  bash "$checks/$1" "${@:2}" || failed+=("$1")
}
run install_tree_test.sh "$build"
run man_page_test.sh "$binary"
run completion_test.sh "$binary"
run package_test.sh "$deb" "$binary"
run capability_test.sh "$build"
run reproducible_test.sh "$repo"

if ((${#failed[@]})); then
  echo "packaging checks failed: ${failed[*]}"
  exit 1
fi

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Install tree, man page, bash completion, Debian package (lintian and a
# dpkg install-remove cycle), the capability option, and reproducible
# release builds. Then what the binary carries (copyright, Built-Using,
# SPDX bill of materials) and the zsh and fish completions, for this
# machine's architecture and for the arm64 cross build (the RPM: stage 45). Builds the release in build/packaging unless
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
run bill_of_materials_test.sh "$build" "$deb"
run shell_completion_test.sh "$binary"

# The arm64 packages, from a cross build in a folder of its own. It needs
# Debian's arm64 multiarch packages; without them it is skipped, saying so.
arm64_build="${TAVIK_PACKAGING_ARM64_BUILD_DIR:-$repo/build/packaging-arm64}"
if command -v aarch64-linux-gnu-g++ >/dev/null &&
  dpkg-query -W -f='${Status}' nettle-dev:arm64 2>/dev/null | grep -q 'ok installed'; then
  echo "== arm64 cross build ($arm64_build)"
  if cmake -S "$repo" -B "$arm64_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_WERROR=ON \
    -DTAVIK_INSTALL_SETCAP=OFF -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/aarch64-linux-gnu.cmake" >/dev/null &&
    cmake --build "$arm64_build" &&
    rm -f "$arm64_build"/tavik-serial_*.deb &&
    (cd "$arm64_build" && cpack -G DEB) >/dev/null; then
    run bill_of_materials_test.sh "$arm64_build" "$(ls "$arm64_build"/tavik-serial_*.deb)"
  else
    failed+=("arm64 cross build")
  fi
else
  echo "  SKIP arm64 packages: needs g++-aarch64-linux-gnu and nettle-dev:arm64 (dpkg --add-architecture arm64)"
fi

if ((${#failed[@]})); then
  echo "packaging checks failed: ${failed[*]}"
  exit 1
fi

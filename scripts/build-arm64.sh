#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Builds the arm64 release binary of tavik-serial.
#
#   bash scripts/build-arm64.sh
#
# On an amd64 Debian 12 machine it cross-compiles with Debian's multiarch
# packages:
# 1. Adds arm64 to dpkg's architectures when it is missing
#    (dpkg --add-architecture arm64), then installs the missing packages of
#    scripts/build-arm64.packages (apt-get, through sudo when not root).
# 2. Builds the release build in build/release-arm64 (TAVIK_ARM64_BUILD_DIR
#    chooses another folder) with cmake/toolchains/aarch64-linux-gnu.cmake.
# The binary is build/release-arm64/src/tavik-serial. The arm64 Debian
# package is cross-built by dpkg-buildpackage instead (docs/packaging.md).
#
# On an arm64 machine there is nothing to cross: it installs the packages
# of scripts/build.packages and builds natively, as the ordinary commands
# of the README do. Running it again rebuilds only what changed.
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVIK_ARM64_BUILD_DIR:-$repo/build/release-arm64}"

if [[ "$(dpkg --print-architecture)" == arm64 ]]; then
  package_list="$repo/scripts/build.packages"
  cross=()
else
  package_list="$repo/scripts/build-arm64.packages"
  cross=("-DCMAKE_TOOLCHAIN_FILE=$repo/cmake/toolchains/aarch64-linux-gnu.cmake")
fi

source "$repo/scripts/install-packages.sh"

install_missing_packages "$package_list" || exit 1

echo "== building the arm64 release build in $build"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${cross[@]}" >/dev/null || exit 1
cmake --build "$build" --target tavik-serial || exit 1
echo "== built $build/src/tavik-serial"
readelf -h "$build/src/tavik-serial" | grep -E '^ +(Class|Machine):'

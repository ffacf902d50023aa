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
# 2. Builds the release build in build/release-arm64 (preset release-arm64,
#    with cmake/toolchains/aarch64-linux-gnu.cmake).
# The binary is build/release-arm64/src/tavik-serial. The arm64 Debian
# package is cross-built by dpkg-buildpackage instead (docs/packaging.md).
#
# On an arm64 machine there is nothing to cross: it installs the packages
# of scripts/build.packages and builds natively the preset release, in
# build/release, as the ordinary commands of docs/building.md do. Running
# it again rebuilds only what changed.
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ "$(dpkg --print-architecture)" == arm64 ]]; then
  package_list="$repo/scripts/build.packages"
  preset=release
else
  package_list="$repo/scripts/build-arm64.packages"
  preset=release-arm64
fi
build="$repo/build/$preset"

source "$repo/scripts/install-packages.sh"

install_missing_packages "$package_list" || exit 1

echo "== building the arm64 release build in $build"
cd "$repo" || exit 1
cmake --preset "$preset" >/dev/null || exit 1
cmake --build --preset "$preset" --target tavik-serial || exit 1
echo "== built $build/src/tavik-serial"
readelf -h "$build/src/tavik-serial" | grep -E '^ +(Class|Machine):'

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Install tree, man page, bash completion, Debian package (lintian and a
# dpkg install-remove cycle), the capability option, and reproducible
# release builds. Then what the binary carries (copyright, Built-Using,
# SPDX bill of materials), the zsh and fish completions, and the RPM
# package (rpmlint, a scratch-root install cycle, reproducibility), for
# this machine's architecture and for the arm64 cross build. Packages the
# release builds of the presets release and release-arm64.
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$repo/build/release"
checks="$repo/tests/packaging"
source "$repo/scripts/presets.sh"

build_preset release &&
  rm -f "$build"/tavik-serial_*.deb "$build"/tavik-serial-*.rpm &&
  (cd "$build" && cpack -G DEB && cpack -G RPM) || exit 1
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
run rpm_test.sh "$build"
run rpm_reproducible_test.sh "$repo"

# The arm64 packages, from the arm64 release build. It needs
# Debian's arm64 multiarch packages; without them it is skipped, saying so.
arm64_build="$repo/build/release-arm64"
if command -v aarch64-linux-gnu-g++ >/dev/null &&
  dpkg-query -W -f='${Status}' nettle-dev:arm64 2>/dev/null | grep -q 'ok installed'; then
  echo "== arm64 cross build ($arm64_build)"
  if build_preset release-arm64 &&
    rm -f "$arm64_build"/tavik-serial_*.deb "$arm64_build"/tavik-serial-*.rpm &&
    (cd "$arm64_build" && cpack -G DEB && cpack -G RPM) >/dev/null; then
    run bill_of_materials_test.sh "$arm64_build" "$(ls "$arm64_build"/tavik-serial_*.deb)"
    run rpm_test.sh "$arm64_build"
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

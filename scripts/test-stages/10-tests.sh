#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The unit and end-to-end tests, built with warnings as errors (preset
# tests); then the same suite once more in a clone of HEAD below a folder
# that only its owner may enter, as a checkout in a home folder or in
# /root is: a test that needs another user to reach the build folder, or
# anything else below the checkout's parent folders, fails there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset tests
test_preset tests -j "$(nproc)"

repo=$presets_repo
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
chmod 0700 "$private"
git clone --quiet "$repo" "$private/tavik-serial"
# The real tables the first run read, wherever they are.
dumps=$(sed -n 's/^TAVIK_SMBIOS_DUMPS_DIR:PATH=//p' "$repo/build/tests/CMakeCache.txt")
echo "== the tests again, in a clone of HEAD in $private (mode 0700)"
source "$private/tavik-serial/scripts/presets.sh"
TAVIK_SMBIOS_DUMPS_DIR="$dumps" build_preset tests
# Not the checks that run the whole suite once more in one process, or
# build the tree once more: they would only double the time.
test_preset tests -j "$(nproc)" -E 'one-shuffled-process|release-build-unix-makefiles'

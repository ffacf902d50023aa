#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Stage 80: the test preset containers of the release build
# (docs/testing.md, docs/containers.md), which needs the arm64 release
# build too.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"

# The kernel hands arm64 programs to qemu-user-static only once binfmt_misc
# knows it: Debian's binfmt-support registers it at boot, which a machine
# that never booted with the package has not done.
if [[ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]]; then
  update-binfmts --enable qemu-aarch64 || echo "  (the arm64 handler cannot be registered here)"
fi

build_preset release
bash "$presets_repo/scripts/build-arm64.sh"
test_preset containers

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Stage 80: the test preset containers of the release build
# (docs/testing.md, docs/containers.md), which needs the arm64 release
# build too.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
source "$presets_repo/scripts/lib/arm64-handler.sh"

# The kernel hands arm64 programs to qemu-user-static only once binfmt_misc
# knows it: Debian's binfmt-support registers it at boot, which a machine
# that never booted with the package has not done. The arm64 image runs
# inside a container, where no emulator can be put before it: this is the
# one stage that needs the handler, and it registers it itself.
if ! arm64_handler_enabled; then
  flock "$system_lock" update-binfmts --enable qemu-aarch64 || echo "  (the arm64 handler cannot be registered here)"
fi

build_preset release
bash "$presets_repo/scripts/build-arm64.sh"
test_preset containers

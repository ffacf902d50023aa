#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The container images with real engines, the checks labelled containers of
# the release build (cmake/ContainerChecks.cmake, tests/containers/):
# scripts/build-images.sh builds the amd64 and arm64 images and their
# manifest list twice, and the digests must match; then the README's
# command lines run with rootful Podman, Docker (a daemon of the check's
# own) and rootless Podman, on the made-up sample tables, each answer
# compared with the tool's outside any container. They work in
# build/release/containers.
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
test_preset release -L containers

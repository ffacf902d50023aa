#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The container images with real engines: scripts/build-images.sh builds
# the amd64 and arm64 images and their manifest list twice, and the
# digests must match; then the README's command lines run with rootful
# Podman, Docker (a daemon of the check's own) and rootless Podman, on the
# made-up sample tables, each answer compared with the tool's outside any
# container. The checks are in tests/containers/. Works in build/containers
# unless TAVIK_CONTAINERS_BUILD_DIR names another folder; the release
# builds are build/release and build/release-arm64, as the script makes
# them.
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="${TAVIK_CONTAINERS_BUILD_DIR:-$repo/build/containers}"
release="${TAVIK_RELEASE_BUILD_DIR:-$repo/build/release}"
checks="$repo/tests/containers"

# The sample tables, written by the fixtures library's own builder.
cmake -S "$repo" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_BUILD_DEMO=ON >/dev/null &&
  cmake --build "$release" --target tavik-serial write-sample-tables >/dev/null || exit 1
rm -rf "$work"
mkdir -p "$work/tables" "$work/podman" || exit 1
"$release/tools/write-sample-tables" "$work/tables" || exit 1

# The kernel hands arm64 programs to qemu-user-static only once binfmt_misc
# knows it: Debian's binfmt-support registers it at boot, which a machine
# that never booted with the package has not done.
if [[ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]]; then
  update-binfmts --enable qemu-aarch64 || echo "  (the arm64 handler cannot be registered here)"
fi

failed=()
run() {
  bash "$checks/$1" "${@:2}" || failed+=("$1")
}
start=$SECONDS
run image_test.sh "$repo" "$work/podman" "$work/images"
echo "   ($((SECONDS - start)) s)"
if [[ " ${failed[*]} " != *" image_test.sh "* ]]; then
  for check in podman_test.sh docker_test.sh podman_rootless_test.sh; do
    start=$SECONDS
    case $check in
      podman_test.sh) run "$check" "$work/podman" "$work/tables" "$release/src/tavik-serial" ;;
      *) run "$check" "$work/images" "$work/tables" "$release/src/tavik-serial" ;;
    esac
    echo "   ($((SECONDS - start)) s)"
  done
fi

if ((${#failed[@]})); then
  echo "container checks failed: ${failed[*]}"
  exit 1
fi

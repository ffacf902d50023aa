#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Packs a test guest's initramfs: the guest's /init script, a static busybox
# as its only userland, and the tool under test; nothing else. Everything in
# it belongs to root, as it would on a real machine.
#
#   make-initramfs.sh BUSYBOX TOOL OUTPUT.cpio.gz
set -euo pipefail
busybox=$1 tool=$2 output=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir "$staging/bin"
install -m 0755 "$here/init" "$staging/init"
install -m 0755 "$busybox" "$staging/bin/busybox"
install -m 0755 "$tool" "$staging/bin/tavik-serial"
(cd "$staging" && find . -mindepth 1 | LC_ALL=C sort |
  cpio --create --format=newc --owner=0:0 --quiet | gzip -1) >"$output"

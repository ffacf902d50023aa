#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# One guest boot and its verdict: boots the guest that prepare-guest.sh
# readied for ARCH on FIRMWARE with TABLES (boot-guest.sh), then checks its
# console log (check-guest.sh) against ANCHOR and the commit of SOURCE_DIR.
# Exits 77, saying why, where the guest cannot boot here.
#
#   guest_test.sh FIRMWARE ANCHOR TABLES ARCH WORK SOURCE_DIR
set -uo pipefail
firmware=$1 anchor=$2 tables=$3 arch=$4 work=$5 source_dir=$6
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name="$firmware-$tables"
log="$work/logs/$name.log"

if [[ -f "$work/skipped-$arch" ]]; then
  cat "$work/skipped-$arch"
  exit 77
fi
[[ -f "$work/kernel-$arch" && -f "$work/initramfs-$arch.cpio.gz" ]] ||
  { echo "error: the $arch guests were not prepared (prepare-guest.sh)" >&2; exit 1; }

commit=$(git -C "$source_dir" rev-parse --verify HEAD 2>/dev/null || printf '0%.0s' {1..40})
mkdir -p "$work/logs"
if ! bash "$here/boot-guest.sh" "$firmware" "$tables" "$(cat "$work/kernel-$arch")" \
  "$work/initramfs-$arch.cpio.gz" "$log" "$work"; then
  echo "  the emulator failed or timed out"
fi
bash "$here/check-guest.sh" "$log" "$anchor" "$tables" "$commit" || {
  echo "console log: $log"
  exit 1
}

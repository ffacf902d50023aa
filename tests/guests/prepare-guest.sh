#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Readies the guests of one architecture for boot-guest.sh: finds its
# kernel and static busybox and packs the initramfs with TOOL, into WORK:
#   WORK/kernel-ARCH           the kernel's path, one line
#   WORK/initramfs-ARCH.cpio.gz
# The amd64 kernel and busybox are installed (linux-image-amd64,
# busybox-static); the arm64 ones are downloaded with apt-get and unpacked
# into WORK/cache once, never installed. Where the guests cannot boot here
# (the emulators cannot run, or there is no TOOL), it writes the reason to
# WORK/skipped-ARCH and exits 77, so that the boots skip, saying why.
#
#   prepare-guest.sh ARCH TOOL WORK        ARCH: amd64 or arm64
set -euo pipefail
arch=$1 tool=$2 work=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$work"
rm -f "$work/skipped-$arch" "$work/kernel-$arch" "$work/initramfs-$arch.cpio.gz"

source "$here/lib.sh"

# skip_guests REASON: this architecture's guests cannot boot here: its
# boots (guest_test.sh) skip with the same reason.
skip_guests() {
  echo "  SKIP $1" >"$work/skipped-$arch"
  skip "$1"
}

emulators_can_run || skip_guests "the emulator cannot run on this machine"
[[ -x "$tool" ]] || skip_guests "no $arch release binary at $tool (build its preset first)"

sudo_cmd=()
((EUID == 0)) || sudo_cmd=(sudo)

# fetch PACKAGE MEMBER...: downloads PACKAGE:arm64 at the version apt
# offers and unpacks MEMBER... of it into the folder $unpacked of the cache.
fetch() {
  local package=$1 version
  shift
  version=$(apt-cache show --no-all-versions "$package:arm64" | sed -n 's/^Version: //p' | head -n 1)
  [[ -n "$version" ]] || { echo "error: apt knows no $package:arm64" >&2; return 1; }
  unpacked="$work/cache/${package}_${version//:/%3a}_arm64"
  [[ -e "$unpacked/.complete" ]] && return 0
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  # As root apt warns that it cannot drop to its own user in this folder;
  # that is harmless here, so its messages are shown only on failure.
  (cd "$unpacked" && apt-get download -qq "$package:arm64=$version" 2>"$unpacked/download.log") || return 1
  dpkg-deb --fsys-tarfile "$unpacked"/*.deb | tar -x -C "$unpacked" "$@" || return 1
  rm -f "$unpacked"/*.deb "$unpacked/download.log"
  touch "$unpacked/.complete"
}

# unpack PACKAGE MEMBER...: sets unpacked to the cache folder holding
# MEMBER... of PACKAGE:arm64, fetched the first time. Only what the guests
# use is unpacked: the kernel needs none of its package's modules here.
unpack() {
  fetch "$@" && return 0
  # The package lists may name a version the mirror no longer holds.
  "${sudo_cmd[@]}" apt-get update -qq
  fetch "$@" || {
    cat "$unpacked/download.log" >&2 2>/dev/null
    echo "error: cannot fetch $1:arm64" >&2
    return 1
  }
}

case "$arch" in
  amd64)
    kernel=$(ls /boot/vmlinuz-*-amd64 2>/dev/null | sort -V | tail -n 1)
    [[ -n "$kernel" ]] || { echo "error: no /boot/vmlinuz-*-amd64 (linux-image-amd64)" >&2; exit 1; }
    busybox=/bin/busybox
    if readelf -l "$busybox" | grep -q 'Requesting program interpreter'; then
      echo "error: $busybox is not static (busybox-static)" >&2
      exit 1
    fi
    ;;
  arm64)
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
      "${sudo_cmd[@]}" dpkg --add-architecture arm64
      "${sudo_cmd[@]}" apt-get update -qq
    fi
    # The meta package names the kernel of the current ABI.
    kernel_package=$(apt-cache depends "linux-image-arm64:arm64" |
      sed -n 's/^ *Depends: \(linux-image-[^:]*-arm64\).*/\1/p' | head -n 1)
    [[ -n "$kernel_package" ]] || { echo "error: apt cannot resolve linux-image-arm64:arm64" >&2; exit 1; }
    unpack "$kernel_package" ./boot
    kernel=$(ls "$unpacked"/boot/vmlinuz-* | head -n 1)
    unpack busybox-static ./bin/busybox
    busybox="$unpacked/bin/busybox"
    ;;
  *)
    echo "unknown architecture: $arch" >&2
    exit 2
    ;;
esac

bash "$here/make-initramfs.sh" "$busybox" "$tool" "$work/initramfs-$arch.cpio.gz"
echo "$kernel" >"$work/kernel-$arch"
echo "$arch guests: kernel $kernel, busybox $busybox, tool $tool"

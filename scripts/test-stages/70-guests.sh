#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release binaries of both architectures on real firmware: Debian's own
# kernels boot under full emulation (no KVM needed) with an initramfs that
# holds only busybox, the tool and tests/guests/init, on three firmwares:
# SeaBIOS ("_SM_" entry point) and OVMF ("_SM3_") for x86_64, edk2 on the
# arm64 "virt" machine ("_SM3_"). Each boots twice: with a complete identity
# in its tables, and with tables whose base board serial cannot be read.
# Skipped only when the emulator cannot run at all.
#
# Works in build/guests unless TAVIK_GUESTS_BUILD_DIR names another folder;
# the arm64 kernel and busybox are downloaded once into its cache/ folder.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="${TAVIK_GUESTS_BUILD_DIR:-$repo/build/guests}"
guests="$repo/tests/guests"
stage_start=$SECONDS

# --- can the emulators run here? ---

missing=()
for emulator in qemu-system-x86_64 qemu-system-aarch64; do
  echo quit | timeout 60 "$emulator" -machine none -nodefaults -no-user-config \
    -display none -monitor stdio >/dev/null 2>&1 || missing+=("$emulator")
done
if ((${#missing[@]} == 2)); then
  echo "SKIP guest boots: the emulator cannot run on this machine (${missing[*]})"
  exit 0
elif ((${#missing[@]})); then
  echo "error: ${missing[*]} cannot run, though the other emulator can" >&2
  exit 1
fi

# --- the two release binaries ---

build_release() { # build_release FOLDER [CMAKE OPTIONS...]
  cmake -S "$repo" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_WERROR=ON "${@:2}" >/dev/null
  cmake --build "$1" --target tavik-serial
}
build_release "$work/release-amd64"
build_release "$work/release-arm64" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/aarch64-linux-gnu.cmake"
commit=$(git -C "$repo" rev-parse --verify HEAD 2>/dev/null || printf '0%.0s' {1..40})

# --- kernels and busybox ---

# The amd64 ones are installed (linux-image-amd64, busybox-static); the
# arm64 ones are downloaded and unpacked, never installed.
amd64_kernel=$(ls /boot/vmlinuz-*-amd64 2>/dev/null | sort -V | tail -n 1)
[[ -n "$amd64_kernel" ]] || { echo "error: no /boot/vmlinuz-*-amd64 (linux-image-amd64)" >&2; exit 1; }
amd64_busybox=/bin/busybox
if readelf -l "$amd64_busybox" | grep -q 'Requesting program interpreter'; then
  echo "error: $amd64_busybox is not static (busybox-static)" >&2
  exit 1
fi

sudo_cmd=()
((EUID == 0)) || sudo_cmd=(sudo)
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
  "${sudo_cmd[@]}" apt-get update -qq
fi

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

# The meta package names the kernel of the current ABI.
arm64_kernel_package=$(apt-cache depends "linux-image-arm64:arm64" |
  sed -n 's/^ *Depends: \(linux-image-[^:]*-arm64\).*/\1/p' | head -n 1)
[[ -n "$arm64_kernel_package" ]] || { echo "error: apt cannot resolve linux-image-arm64:arm64" >&2; exit 1; }
unpack "$arm64_kernel_package" ./boot
arm64_kernel=$(ls "$unpacked"/boot/vmlinuz-* | head -n 1)
unpack busybox-static ./bin/busybox
arm64_busybox="$unpacked/bin/busybox"

mkdir -p "$work/logs"
bash "$guests/make-initramfs.sh" "$amd64_busybox" "$work/release-amd64/src/tavik-serial" "$work/initramfs-amd64.cpio.gz"
bash "$guests/make-initramfs.sh" "$arm64_busybox" "$work/release-arm64/src/tavik-serial" "$work/initramfs-arm64.cpio.gz"
echo "kernels: $(basename "$amd64_kernel"), $(basename "$arm64_kernel") ($arm64_kernel_package)"

# --- the boots ---

failed=()
# guest FIRMWARE ANCHOR KERNEL ARCH
guest() {
  local tables name start
  for tables in complete no-serial; do
    name="$1-$tables"
    start=$SECONDS
    echo "== guest $name"
    if ! bash "$guests/boot-guest.sh" "$1" "$tables" "$3" "$work/initramfs-$4.cpio.gz" \
      "$work/logs/$name.log" "$work"; then
      echo "  the emulator failed or timed out"
    fi
    bash "$guests/check-guest.sh" "$work/logs/$name.log" "$2" "$tables" "$commit" || failed+=("$name")
    echo "   ($((SECONDS - start)) s)"
  done
}
guest seabios _SM_ "$amd64_kernel" amd64
guest ovmf _SM3_ "$amd64_kernel" amd64
guest edk2 _SM3_ "$arm64_kernel" arm64

echo "guest stage: $((SECONDS - stage_start)) s in all"
if ((${#failed[@]})); then
  echo "guests failed: ${failed[*]} (console logs in $work/logs)"
  exit 1
fi

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Boots one test guest under full emulation (no KVM needed) with the sample
# tables' structures (lib.sh) in its firmware tables, and captures its serial console
# in LOG. The guest has no disk and no network: the kernel, the initramfs
# and the firmware are all it gets. It powers itself off when done; a guest
# that hangs is stopped after TIMEOUT seconds (default 300).
#
#   boot-guest.sh FIRMWARE TABLES KERNEL INITRD LOG [WORKDIR]
#
# FIRMWARE: seabios or ovmf (x86_64), edk2 (arm64, "virt" machine).
# TABLES:   complete, or no-serial (the base board's serial cannot be read).
set -euo pipefail
firmware=$1 tables=$2 kernel=$3 initrd=$4 log=$5
workdir=${6:-$(dirname "$log")}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

smbios_options "$tables"
common=(-nodefaults -no-user-config -display none -monitor none -no-reboot
  -m 256M -smp "$guest_cpus" -serial "file:$log"
  -kernel "$kernel" -initrd "$initrd" "${smbios_args[@]}")
# A guest whose init dies panics, and "panic=-1" with -no-reboot then ends
# the emulator at once instead of leaving it to the timeout.
cmdline="panic=-1 quiet"

case "$firmware" in
  seabios)
    # The "pc" machine's SeaBIOS publishes the 32-bit "_SM_" entry point
    # when asked for it (it can publish "_SM3_" as well).
    command=(qemu-system-x86_64 -machine pc,accel=tcg,smbios-entry-point-type=32
      -bios /usr/share/seabios/bios-256k.bin -append "console=ttyS0 $cmdline")
    ;;
  ovmf)
    # The emulator's default for q35 is the 32-bit entry point; asked for
    # the 64-bit one, OVMF publishes "_SM3_".
    vars="$workdir/ovmf-vars-$tables.fd"
    cp /usr/share/OVMF/OVMF_VARS_4M.fd "$vars"
    command=(qemu-system-x86_64 -machine q35,accel=tcg,smbios-entry-point-type=64
      -drive if=pflash,format=raw,readonly=on,file=/usr/share/OVMF/OVMF_CODE_4M.fd
      -drive "if=pflash,format=raw,file=$vars" -append "console=ttyS0 $cmdline")
    ;;
  edk2)
    # "max" implements pointer authentication and BTI, so the binary's
    # branch protection is carried out, not skipped as hints; the
    # implementation-defined authentication algorithm is much cheaper to
    # emulate than the architected one.
    command=(qemu-system-aarch64 -machine virt,accel=tcg -cpu max,pauth-impdef=on
      -bios /usr/share/qemu-efi-aarch64/QEMU_EFI.fd -append "console=ttyAMA0 $cmdline")
    ;;
  *)
    echo "unknown firmware: $firmware" >&2
    exit 2
    ;;
esac

rm -f "$log"
timeout "${TIMEOUT:-300}" "${command[@]}" "${common[@]}"

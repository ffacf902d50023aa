#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The image with rootful Podman, run as the README says, on tables laid out
# in a folder that stands in for the host's /sys/firmware/dmi/tables (see
# container_run in lib.sh for the one addition that stands in for the
# host's sysfs). Each answer is compared with the release binary's on this
# machine, outside any container, on the same tables.
#
#   podman_test.sh PODMAN TABLES BINARY
#
# PODMAN is the folder where image_test.sh left the images (podman's
# storage and configuration); TABLES a folder holding smbios_entry_point
# and DMI; BINARY the amd64 release binary.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
podman_dir=$1 tables_source=$2 binary=$3

((EUID == 0)) || skip "needs root (rootful podman)"
command -v podman >/dev/null || skip "no Podman engine (podman)"
work=$(mktemp -d /tmp/tavik-podman.XXXXXX)
trap 'rm -rf "$work"' EXIT
use_private_podman "$podman_dir"
engine=(podman)
unmask=(--security-opt unmask=/sys/firmware)
sysfs_standin=(--mount type=tmpfs,destination=/sys/firmware,notmpcopyup)
# The manifest list, as a user who built or pulled it names it: podman
# picks this machine's image from it.
image=tavik-serial
version=$("$binary" -V | cut -d' ' -f2)

# The host's tables: a world-readable folder of root-only files.
tables="$work/tables"
lay_out_host_tables "$tables" "$tables_source" || exit 1

echo "== podman $(podman version --format '{{.Client.Version}}'), rootful"
check_default_run "$image"
check_every_mode "$tables" "$image" "$binary"
check_same_serial_twice "$tables" "$image" "$binary"

# A user other than root in the container needs the capability to read
# the root-only tables; Podman gives a capability added with --cap-add to a
# non-root user in full (ambient), so the static binary needs no file
# capability.
for mode in "" -r; do
  outside_run "$tables" "$work/outside" "$binary" ${mode:+"$mode"}
  container_run "$work/user" "$tables" --user 65534:65534 --cap-add DAC_READ_SEARCH -- "$image" ${mode:+"$mode"}
  expect_same_run "${mode:-default mode} as user 65534 with --cap-add DAC_READ_SEARCH" "$work/outside" "$work/user"
done
container_run "$work/user" "$tables" --user 65534:65534 -- "$image"
expect_failed_run "user 65534 without the capability may not read the tables" "$work/user" "$permission_error"

check_rootful_limits "$tables" "$image" "$binary"

# The arm64 image, where the kernel hands arm64 programs to the emulator
# (binfmt_misc). Podman 4.3 picks this machine's image from a local list
# whatever --platform says: the other one is run by its own name.
if arm64_emulated; then
  for mode in "" -r; do
    outside_run "$tables" "$work/outside" "$binary" ${mode:+"$mode"}
    container_run "$work/arm64" "$tables" --platform linux/arm64 -- "$image:$version-arm64" ${mode:+"$mode"}
    expect_same_run "arm64 image under the emulator, ${mode:-default mode}" "$work/outside" "$work/arm64"
  done
fi
finish

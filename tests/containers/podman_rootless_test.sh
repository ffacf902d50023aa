#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The image with rootless Podman, as an ordinary user with subordinate ids,
# run as the README says on tables laid out in a folder that stands in for
# the host's /sys/firmware/dmi/tables (see container_run in lib.sh for the
# one addition that stands in for the host's sysfs). In the user's
# namespace root in the container is that user on the host: the host's
# root-only tables stay unreadable whatever the container's capabilities,
# while a copy of them that the user owns, made as docs/containers.md says,
# works as the tables do for rootful engines.
#
#   podman_rootless_test.sh ARCHIVES TABLES BINARY
#
# ARCHIVES holds the images as image_test.sh saved them; TABLES a folder
# holding smbios_entry_point and DMI; BINARY the amd64 release binary.
#
# Runs as root: it makes the user (useradd -m, which gives it subordinate
# ids), runs podman as that user with a storage and a configuration under
# a temporary folder, and removes the user and all of it on exit.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
archives=$1 tables_source=$2 binary=$3
user=tavik-rootless-check

((EUID == 0)) || skip "needs root (to make the user)"
command -v podman >/dev/null || skip "no Podman engine (podman)"
command -v newuidmap >/dev/null || skip "no newuidmap (uidmap)"
# The user is this check's own: one left by a run that was killed goes.
id "$user" >/dev/null 2>&1 && userdel --remove "$user" 2>/dev/null
work=$(mktemp -d /tmp/tavik-rootless.XXXXXX)
chmod 0755 "$work"
home="$work/user"
cleanup() {
  # podman leaves a pause process holding the user's namespace.
  local pause
  for pause in "$home/run/libpod/tmp/pause.pid" "$home/podman/libpod/pause.pid"; do
    [[ -f "$pause" ]] && kill "$(cat "$pause")" 2>/dev/null
  done
  userdel --remove "$user" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
useradd --create-home --shell /bin/sh "$user" || exit 1
grep -q "^$user:" /etc/subuid || usermod --add-subuids 100000-165535 --add-subgids 100000-165535 "$user"
uid=$(id -u "$user")
install -d -m 0700 -o "$user" -g "$user" "$home" "$home/run"

# as_user COMMAND...: COMMAND as the user, with a clean environment, in
# the user's home: the folder the check was started in may be one that
# only its owner may enter.
as_user() {
  setpriv --reuid="$user" --regid="$user" --init-groups -- env -i -C "$home" PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    HOME="$(getent passwd "$user" | cut -d: -f6)" USER="$user" XDG_RUNTIME_DIR="$home/run" "$@"
}
# The user's podman, on a storage of the check's own (see lib.sh).
install -o "$user" -g "$user" -m 0644 "$archives/tavik-serial-amd64.tar" "$home/image.tar"
use_private_podman "$home/podman"
chown -R "$user:$user" "$home/podman"
engine=(as_user "${podman_env[@]}" podman)
unmask=(--security-opt unmask=/sys/firmware)
sysfs_standin=(--mount type=tmpfs,destination=/sys/firmware,notmpcopyup)
image=tavik-serial

load_image "$home/image.tar" "$image" || { finish; exit 1; }

# The host's tables, root-only.
tables="$work/tables"
lay_out_host_tables "$tables" "$tables_source" || exit 1

# The user's copy of them, made by the commands of docs/containers.md
# themselves: the sh block that copies the tables, up to its podman run
# (the runs below are that one's, with the stand-in for the host's sysfs).
# The user's shell runs them; what it hands to sudo, expanded as that shell
# expanded it, root then runs where the sample tables stand at the host's
# paths.
recipe=$(awk '/^ *```sh$/ { block = ""; inside = 1; next }
  inside && /^ *```$/ { if (block ~ /sudo install/) printf "%s", block; inside = 0; next }
  inside && /^ *podman run/ { inside = 2 }
  inside == 1 { sub(/^  /, ""); block = block $0 "\n" }' "$here/../../docs/containers.md")
[[ -n "$recipe" ]] || { fail "docs/containers.md shows how the user copies the tables"; finish; exit 1; }
printf '%s\n' "$recipe"
sudo_commands="$home/sudo-commands"
install -m 0600 -o "$user" -g "$user" /dev/null "$sudo_commands"
as_user bash -euc 'sudo() { printf "%q " "$@" >>"$0"; echo >>"$0"; }; cd; '"$recipe" "$sudo_commands" &&
  with_tables "$tables_source" bash -eu "$sudo_commands" ||
  { fail "the documented copy of the tables"; finish; exit 1; }
copy="$(getent passwd "$user" | cut -d: -f6)/firmware-tables"

echo "== podman $("${engine[@]}" version --format '{{.Client.Version}}'), rootless as $user (uid $uid)"
check_default_run "$image"
container_run "$work/host" "$tables" -- "$image"
expect_failed_run "root in the container may not read the host's root-only tables" "$work/host" "$permission_error"
container_run "$work/host" "$tables" --cap-add DAC_READ_SEARCH --cap-add DAC_OVERRIDE -- "$image"
expect_failed_run "not even with --cap-add DAC_READ_SEARCH --cap-add DAC_OVERRIDE" "$work/host" "$permission_error"

check_every_mode "$copy" "$image" "$binary"
check_same_serial_twice "$copy" "$image" "$binary"
outside_run "$tables" "$work/outside" "$binary" -r
container_run "$work/user" "$copy" --user 65534:65534 --cap-add DAC_READ_SEARCH -- "$image" -r
expect_same_run "user 65534 with --cap-add DAC_READ_SEARCH reads the user's copy" "$work/outside" "$work/user"
container_run "$work/user" "$copy" --user 65534:65534 -- "$image"
expect_failed_run "user 65534 without the capability may not" "$work/user" "$permission_error"
container_run "$work/locked" "$copy" --read-only --cap-drop all -- "$image" -r
expect_same_run "root with --read-only --cap-drop all reads the user's 0400 copy" "$work/outside" "$work/locked"
finish

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The image with Docker (Debian's docker.io), run as the README says, on
# tables laid out in a folder that stands in for the host's
# /sys/firmware/dmi/tables (see container_run in lib.sh for the one
# addition that stands in for the host's sysfs). Each answer is compared
# with the release binary's on this machine, outside any container.
#
#   docker_test.sh ARCHIVES TABLES BINARY
#
# ARCHIVES holds the images as image_test.sh saved them; TABLES a folder
# holding smbios_entry_point and DMI; BINARY the amd64 release binary.
#
# The check starts a daemon of its own, with every folder of its own under
# a temporary folder and no network set-up (no bridge, no iptables rules),
# and stops it on exit: nothing of the machine's Docker is used or changed.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
archives=$1 tables_source=$2 binary=$3

((EUID == 0)) || skip "needs root (dockerd)"
[[ -x /usr/sbin/dockerd && -x /usr/bin/docker ]] || skip "no Docker engine (docker.io)"
work=$(mktemp -d /tmp/tavik-docker.XXXXXX)
daemon_pid=
stop_daemon() {
  if [[ -n "$daemon_pid" ]]; then
    kill "$daemon_pid" 2>/dev/null
    # The daemon stops its containerd and the containers' mounts with it.
    timeout 60 tail --pid="$daemon_pid" -f /dev/null
  fi
  rm -rf "$work"
}
trap stop_daemon EXIT

socket="$work/docker.sock"
/usr/sbin/dockerd --iptables=false --ip-forward=false --ip-masq=false --bridge=none \
  --data-root "$work/data" --exec-root "$work/exec" --pidfile "$work/docker.pid" \
  --host "unix://$socket" --storage-driver vfs >"$work/dockerd.log" 2>&1 &
daemon_pid=$!
# Debian's client, which speaks the daemon's version of the API.
engine=(/usr/bin/docker --host "unix://$socket")
for _ in $(seq 60); do
  "${engine[@]}" version >/dev/null 2>&1 && break
  kill -0 "$daemon_pid" 2>/dev/null || break
  sleep 1
done
if ! "${engine[@]}" version >/dev/null 2>&1; then
  fail "dockerd starts" "$(tail -n 20 "$work/dockerd.log")"
  finish
  exit 1
fi
unmask=(--security-opt systempaths=unconfined)
image=tavik-serial

load_image "$archives/tavik-serial-amd64.tar" "$image" || { finish; exit 1; }
tables="$work/tables"
lay_out_host_tables "$tables" "$tables_source" || exit 1

echo "== docker $("${engine[@]}" version --format '{{.Server.Version}}')"
check_default_run "$image"
check_every_mode "$tables" "$image" "$binary"
check_same_serial_twice "$tables" "$image" "$binary"

# Docker gives a capability added with --cap-add to root only: a non-root
# user in the container starts with none in effect, and the binary in the
# image carries no file capability, so it cannot read the tables.
container_run "$work/user" "$tables" --user 65534:65534 --cap-add DAC_READ_SEARCH -- "$image"
expect_failed_run "user 65534, even with --cap-add DAC_READ_SEARCH, may not read the tables" "$work/user" \
  "$permission_error"
container_run "$work/user" "$tables" --user 65534:65534 -- "$image"
expect_failed_run "user 65534 without the capability may not either" "$work/user" "$permission_error"

check_rootful_limits "$tables" "$image" "$binary"

if arm64_emulated && load_image "$archives/tavik-serial-arm64.tar" "$image:arm64"; then
  outside_run "$tables" "$work/outside" "$binary"
  container_run "$work/arm64" "$tables" --platform linux/arm64 -- "$image:arm64"
  expect_same_run "arm64 image under the emulator" "$work/outside" "$work/arm64"
fi
finish

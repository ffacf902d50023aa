# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Shared by the container checks: the tool's runs inside a container are
# compared, byte for byte, with its runs on this machine on the same
# tables. Sourced, not run; the engine's own script sets `engine` (the
# command that starts the engine's client, as an array) and `unmask` (its
# option that lifts the mask over /sys/firmware) before it calls these.

source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

# Every mode, each checked on its own.
modes=("" -u -c -r -v -V)

# What a run that finds no tables reports (the README's text), and one that
# may not read them.
no_tables_error="Error: Can't open /sys/firmware/dmi/tables/smbios_entry_point

Caused by:
    No such file or directory (os error 2)"
permission_error="Error: Can't open /sys/firmware/dmi/tables/smbios_entry_point

Caused by:
    Permission denied (os error 13)"

# outside_run TABLES PREFIX BINARY ARGS...: runs BINARY as root on this
# machine, not in a container, on the tables of the folder TABLES at the
# real paths (with_tables); captured as by capture.
outside_run() {
  local tables=$1 prefix=$2
  shift 2
  capture "$prefix" with_tables "$tables" "$@"
}

# expect_failed_run NAME PREFIX ERROR: a captured run printed nothing on
# standard output, ERROR and a newline on standard error, and ended with
# status 1.
expect_failed_run() {
  if [[ ! -s "$2.out" && "$(cat "$2.status")" == 1 ]] && cmp -s "$2.err" <(printf '%s\n' "$3"); then
    pass "$1"
  else
    fail "$1" "expected: status 1, no output, and on standard error:" "$3" "actual:" "$(describe_run "$2")"
  fi
}

# The one stand-in for the host's sysfs: an empty tmpfs on /sys/firmware.
# A container's /sys is a fresh sysfs, and on a machine without firmware
# tables it has no dmi/tables folder to mount the tables on, nor can the
# engine make one in the read-only sysfs. Podman would copy the folder's
# sysfs files into the tmpfs, which a rootless engine may not read, unless
# told not to (notmpcopyup); Docker copies nothing.
sysfs_standin=(--mount type=tmpfs,destination=/sys/firmware)

# container_run PREFIX TABLES OPTION... -- IMAGE ARGS...: the README's run
# command, captured: the folder TABLES, standing in for the host's
# /sys/firmware/dmi/tables, bound read-only at that path and the engine's
# mask lifted, with OPTION... added, and the stand-in above.
container_run() {
  local prefix=$1 tables=$2
  shift 2
  local options=()
  while [[ $1 != -- ]]; do
    options+=("$1")
    shift
  done
  shift
  capture "$prefix" "${engine[@]}" run --rm --network none "${unmask[@]}" "${sysfs_standin[@]}" \
    --volume "$tables:/sys/firmware/dmi/tables:ro" "${options[@]}" "$@"
}

# check_default_run IMAGE: with nothing shared, the engine's mask hides
# /sys/firmware, and the tool says it finds no tables.
check_default_run() {
  capture "$work/default" "${engine[@]}" run --rm --network none "$1"
  expect_failed_run "default run: the engine's mask hides the tables" "$work/default" "$no_tables_error"
}

# check_every_mode TABLES IMAGE BINARY [OPTION...]: the README's command
# prints, in every mode, what BINARY prints outside a container on the
# same tables.
check_every_mode() {
  local tables=$1 image=$2 binary=$3 mode
  shift 3
  for mode in "${modes[@]}"; do
    outside_run "$tables" "$work/outside" "$binary" ${mode:+"$mode"}
    container_run "$work/inside" "$tables" "$@" -- "$image" ${mode:+"$mode"}
    expect_same_run "${mode:-default mode}${*:+ with $*}: the same bytes as outside" "$work/outside" "$work/inside"
  done
}

# check_same_serial_twice TABLES IMAGE BINARY: two containers, one after
# the other, print the host's serial: the one printed outside.
check_same_serial_twice() {
  outside_run "$1" "$work/outside" "$3"
  container_run "$work/first" "$1" --name tavik-serial-first -- "$2"
  container_run "$work/second" "$1" --name tavik-serial-second -- "$2"
  expect_same_run "first container: the host's serial" "$work/outside" "$work/first"
  expect_same_run "second container: the same serial" "$work/outside" "$work/second"
}

# use_private_podman FOLDER: points podman at a storage and a configuration
# of its own under FOLDER, so that the checks neither read nor change the
# machine's images and containers. The configuration holds only what this
# machine needs: resource limits that its sandbox accepts (the engine's
# defaults are refused there); cgroupfs with events in a file, as no
# systemd runs; and runc, as crun refuses the machine's hybrid cgroups.
use_private_podman() {
  local folder=$1
  mkdir -p "$folder/tmp"
  [[ -f "$folder/storage.conf" ]] || cat >"$folder/storage.conf" <<CONF
[storage]
driver = "vfs"
graphroot = "$folder/storage"
runroot = "$folder/run"
CONF
  [[ -f "$folder/containers.conf" ]] || cat >"$folder/containers.conf" <<CONF
[containers]
default_ulimits = ["nofile=1024:1024", "nproc=1024:1024"]

[engine]
runtime = "runc"
cgroup_manager = "cgroupfs"
events_logger = "file"
events_logfile_path = "$folder/events.log"
tmp_dir = "$folder/libpod"
CONF
  # The same settings as NAME=VALUE words, for a command run as another user.
  podman_env=(CONTAINERS_STORAGE_CONF="$folder/storage.conf" CONTAINERS_CONF="$folder/containers.conf"
    TMPDIR="$folder/tmp")
  export "${podman_env[@]}"
}

# lay_out_host_tables FOLDER SOURCE: FOLDER becomes what the host's
# /sys/firmware/dmi/tables is: a world-readable folder holding the two
# files of the folder SOURCE as root-only files.
lay_out_host_tables() {
  mkdir -m 0755 "$1" &&
    install -m 0400 -o root -g root "$2/smbios_entry_point" "$2/DMI" "$1/"
}

# load_image ARCHIVE NAME: loads a saved image into the engine and names it
# NAME; a failure is reported and returned.
load_image() {
  local log="$work/load.log"
  "${engine[@]}" load --quiet --input "$1" >"$log" 2>&1 &&
    "${engine[@]}" tag "$(sed -n 's/^Loaded image: //p' "$log")" "$2" && return 0
  fail "load $1 as $2" "$(cat "$log")"
  return 1
}

# arm64_emulated: the kernel hands arm64 programs to the emulator
# (qemu-user-static, registered with binfmt_misc); says so when not.
arm64_emulated() {
  local handler=/proc/sys/fs/binfmt_misc/qemu-aarch64
  [[ -e $handler ]] && grep -qx enabled "$handler" && return 0
  skip_part "arm64 image: no qemu-aarch64 handler enabled in /proc/sys/fs/binfmt_misc here"
  return 1
}

# check_rootful_limits TABLES IMAGE BINARY: what holds with a rootful
# engine, whose root in the container is the host's root.
check_rootful_limits() {
  local tables=$1 image=$2 binary=$3
  # Root owns the tables, and 0400 lets their owner read them: it needs no
  # capability at all.
  outside_run "$tables" "$work/outside" "$binary" -r
  container_run "$work/locked" "$tables" --read-only --cap-drop all -- "$image" -r
  expect_same_run "root with --read-only --cap-drop all reads root's 0400 tables" "$work/outside" "$work/locked"
  # -c counts the CPUs the kernel has online, the host's, not those a
  # container's limits let it use.
  outside_run "$tables" "$work/outside" "$binary" -c
  container_run "$work/limited" "$tables" --cpus 1 --cpuset-cpus 0 -- "$image" -c
  expect_same_run "-c with --cpus 1 --cpuset-cpus 0: the host's online CPUs" "$work/outside" "$work/limited"
}

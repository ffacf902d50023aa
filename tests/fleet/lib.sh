# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The test fleet, shared by the fleet check and the fleet benchmark: hosts
# that are containers of one Debian image, each with its own root
# filesystem, its own firmware tables (a tmpfs on /sys/firmware holding
# that host's real tables, root-only) and its own sshd on 127.0.0.1, port
# 2201 and up, which Ansible reaches as the user admin with sudo. Sourced,
# not run; needs root, podman, runc, mmdebstrap and ansible-playbook.

source "$(dirname "${BASH_SOURCE[0]}")/../containers/lib.sh"
fleet_repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# The named hosts of the fleet check: NAME CASE, CASE being a folder of
# the real tables. Each is there for what its tables give the summary.
fleet_named_hosts=(
  no-base-board dell-poweredge-1300          # hid empty: no base board
  vmware-guest vmware-virtual-platform-a     # hid empty: its chassis is unreadable
  bad-chassis acer-nitro-an515-31            # hid empty: a chassis string index out of range
  placeholder-1 beelink-sei                  # the `Default string` serial and UUID,
  placeholder-2 gigabyte-b550-aorus-master   # shared by these two
  server-1 asus-rs300-e11-rs4
  server-2 aic-ha401-vg
  desktop-1 asrock-x870e-nova-wifi
)
# The host whose init is systemd (the others run sshd alone), where the
# role turns the Prometheus export on with the packages' timer: NAME CASE.
fleet_systemd_host=(systemd-1 asus-rs520-e9-rs8)
# The host that is down: in the inventory, with nothing listening.
fleet_down_host=down
# What the hosts' image holds beside Debian's required packages: sshd,
# Python (python3-apt for Ansible's apt module), sudo, and the tools with
# which the role grants the capability (debconf-utils, libcap2-bin), so
# that no host needs the network.
fleet_image_packages=openssh-server,python3,python3-apt,sudo,debconf-utils,libcap2-bin
# The image of a host whose init is systemd, where the role enables the
# export's timer: the same, with systemd as /sbin/init, which starts sshd
# as a unit.
fleet_systemd_image_packages=$fleet_image_packages,systemd,systemd-sysv
fleet_first_port=2201
fleet_last_port=2299

# fleet_prerequisites DUMPS: skips the script, saying why, where the fleet
# cannot run.
fleet_prerequisites() {
  [[ -d "$1" ]] || skip "no real tables at $1"
  ((EUID == 0)) || skip "the fleet's containers and tables need root"
  local tool
  for tool in podman runc mmdebstrap ansible-playbook ssh-keygen; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/test-stages/90-fleet.packages)"
  done
}

# fleet_image WORK PACKAGES: the name of the host image that holds
# PACKAGES and lets in the key WORK/image/admin.key, so that an image kept
# from a run with another list or another key is not taken.
fleet_image() {
  echo "tavik-fleet-host:$(cat "$1/image/admin.key.pub" - <<<"$2" | md5sum | cut -c1-12)"
}

# fleet_image_ready WORK [PACKAGES]: the host image of PACKAGES (by default
# fleet_image_packages) is in podman's storage of the fleet (WORK/podman),
# built once and kept across runs: a Debian root made by mmdebstrap from
# apt's configured sources, with those packages and the user admin whose
# key is WORK/image/admin.key and who may run anything as root.
fleet_image_ready() {
  local work=$1 packages=${2:-$fleet_image_packages} image="$1/image"
  use_private_podman "$work/podman"
  if [[ ! -f "$image/admin.key" ]]; then
    rm -rf "$image" && mkdir -p "$image" &&
      ssh-keygen -q -t ed25519 -N '' -C admin@fleet -f "$image/admin.key" || return 1
  fi
  podman image exists "$(fleet_image "$work" "$packages")" && return 0
  mmdebstrap --quiet --variant=apt --include="$packages" --format=tar \
    --customize-hook='chroot "$1" useradd --create-home --shell /bin/bash admin' \
    --customize-hook="install -d -m 0700 \"\$1/home/admin/.ssh\" && install -m 0600 '$image/admin.key.pub' \"\$1/home/admin/.ssh/authorized_keys\"" \
    --customize-hook='chroot "$1" chown -R admin:admin /home/admin/.ssh' \
    --customize-hook='echo "admin ALL=(ALL) NOPASSWD: ALL" >"$1/etc/sudoers.d/admin" && chmod 0440 "$1/etc/sudoers.d/admin"' \
    bookworm "$image/root.tar" || return 1
  podman import --quiet "$image/root.tar" "$(fleet_image "$work" "$packages")" >/dev/null || return 1
  rm -f "$image/root.tar"
}

# fleet_start_host WORK NAME CASE PORT [systemd]: starts the host NAME on
# the tables of the folder CASE, its sshd on 127.0.0.1:PORT; with systemd,
# its init is systemd (podman's systemd mode, the image of
# fleet_systemd_image_packages), which starts sshd, else sshd runs alone.
fleet_start_host() {
  local work=$1 name=$2 case=$3 port=$4 init=${5:-}
  local tables="$work/tables/$name" sshd_config="$work/tables/$name.sshd.conf"
  rm -rf "$tables" && mkdir -p "$work/tables" && lay_out_host_tables "$tables" "$case" || return 1
  printf 'Port %s\nListenAddress 127.0.0.1\n' "$port" >"$sshd_config"
  local run=("$(fleet_image "$work" "$fleet_image_packages")" /bin/sh -c "mkdir -p /run/sshd && exec /usr/sbin/sshd -D -e")
  [[ $init != systemd ]] || run=(--systemd=always "$(fleet_image "$work" "$fleet_systemd_image_packages")" /sbin/init)
  # CAP_DAC_READ_SEARCH in the bounding set, as on a machine, so that a
  # binary granted it may gain it; root's other capabilities stay podman's.
  podman run --detach --quiet --name "tavik-fleet-$name" --hostname "$name" --network host \
    --cap-add DAC_READ_SEARCH --security-opt unmask=/sys/firmware "${sysfs_standin[@]}" \
    --volume "$tables:/sys/firmware/dmi/tables:ro" --volume "$sshd_config:/etc/ssh/sshd_config.d/fleet.conf:ro" \
    "${run[@]}" >/dev/null
}

# fleet_port_free PORT: nothing listens on 127.0.0.1:PORT.
fleet_port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# fleet_wait_for PORT: waits, for up to 30 s, until 127.0.0.1:PORT answers.
fleet_wait_for() {
  local try
  for try in $(seq 60); do
    fleet_port_free "$1" || return 0
    sleep 0.5
  done
  return 1
}

# fleet_stop WORK: removes every container of the fleet.
fleet_stop() {
  use_private_podman "$1/podman"
  local ids
  ids=$(podman ps --all --quiet --filter name='^tavik-fleet-')
  [[ -z "$ids" ]] || podman rm --force --time 0 $ids >/dev/null
}

# fleet_write_inventory WORK COLLECTIONS NAME PORT...: WORK/inventory.ini
# lists the hosts NAME at 127.0.0.1:PORT (pairs), and WORK/ansible.cfg sets
# what every run uses: the key, no known-hosts file (the hosts are new each
# run), the collections of the folder COLLECTIONS (one that holds
# ansible_collections/).
fleet_write_inventory() {
  local work=$1 collections=$2
  shift 2
  {
    echo "[fleet]"
    while (($#)); do
      echo "$1 ansible_host=127.0.0.1 ansible_port=$2"
      shift 2
    done
    echo
    echo "[fleet:vars]"
    echo "ansible_user=admin"
    echo "ansible_ssh_private_key_file=$work/image/admin.key"
    echo "ansible_python_interpreter=/usr/bin/python3"
  } >"$work/inventory.ini"
  cat >"$work/ansible.cfg" <<CFG
[defaults]
inventory = $work/inventory.ini
collections_path = $collections
host_key_checking = False
forks = 10
timeout = 10
retry_files_enabled = False

[ssh_connection]
ssh_args = -o UserKnownHostsFile=/dev/null -o StrictHostKeyChecking=no -o ControlMaster=auto -o ControlPersist=60s
pipelining = True
CFG
  export ANSIBLE_CONFIG="$work/ansible.cfg"
}

# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Shared by the Prometheus export checks: this build installed into a
# scratch prefix, as a package installs it, and what its service says.
# Sourced, not run; the script sets `build` and `work` before.

source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

# The textfile directory of Debian's prometheus-node-exporter, which the
# service writes into, and the group the exporter runs as.
textfile_dir=/var/lib/prometheus/node-exporter
exporter_group=prometheus

# The shipped rules: the one copy in the repository (in the Ansible
# collection, which hands it to Prometheus servers), and where an install
# puts it, under the prefix.
repository_rules="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/ansible_collections/tavik_serial/fleet/files/tavik-serial.rules.yml"
rules_file=share/tavik-serial/prometheus/tavik-serial.rules.yml

# install_scratch_prefix: installs the build under $work/prefix, where the
# writer runs the installed binary and the service the installed writer;
# sets prefix, unit_dir, writer and service_command.
install_scratch_prefix() {
  prefix=$work/prefix
  unit_dir=$prefix/lib/systemd/system
  writer=$prefix/libexec/tavik-serial/prometheus-textfile
  local output
  if ! output=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
    fail "cmake --install into a scratch prefix" "$output"
    finish
    exit
  fi
  # The service's command line, which has no quoting to undo.
  read -ra service_command <<<"$(unit_setting tavik-serial-prometheus.service ExecStart)"
}

# unit_setting UNIT KEY: the values of KEY= in the installed UNIT, one per
# line.
unit_setting() {
  sed -n "s/^$2=//p" "$unit_dir/$1"
}

# run_service_command PREFIX TABLES TEXTFILE [SETUP [AFTER]]: the
# service's own command line, run as root (capture PREFIX) in a private
# mount namespace that holds the firmware tables TABLES at the real paths
# and the folder TEXTFILE at the service's textfile directory, whose parent
# only root can change there, as `dpkg-statoverride --update --add root
# root 0755 /var/lib/prometheus` makes it on a real machine. The shell
# commands SETUP run there before it, AFTER after it, with $directory the
# textfile directory and $status the command's.
run_service_command() {
  capture "$1" with_tables "$2" sh -c '
    textfile=$1 directory=$2 setup=$3 after=$4
    shift 4
    mount -t tmpfs -o mode=0755 tavik-prometheus-home "${directory%/*}" && mkdir -m 0755 "$directory" &&
      mount --bind "$textfile" "$directory" && eval "$setup" || exit 125
    [ -n "$after" ] || exec "$@"
    "$@"
    status=$?
    eval "$after"
  ' sh "$3" "$textfile_dir" "${4:-true}" "${5:-}" "${service_command[@]}"
}

# The daemons start_on_free_port started, and the ports it gave them.
started_pids=()
taken_ports=()

# start_on_free_port LOG COMMAND...: starts COMMAND as the exporter's user,
# each "@PORT@" in its arguments replaced by the first port of 9190-9199
# that is neither answering nor given before, and waits until it serves
# on 127.0.0.1 there (it logs "Listening on"). Sets port; returns 1 when
# no port of the range would do. stop_started ends them all.
start_on_free_port() {
  local log=$1 candidate pid tries
  shift
  for candidate in {9190..9199}; do
    [[ " ${taken_ports[*]} " != *" $candidate "* ]] || continue
    # A port that answers belongs to someone else.
    curl -s -o /dev/null "http://127.0.0.1:$candidate/" && continue
    taken_ports+=("$candidate")
    setpriv --reuid="$exporter_group" --regid="$exporter_group" --init-groups -- "${@//@PORT@/$candidate}" >"$log" 2>&1 &
    pid=$!
    for tries in {1..100}; do
      # Ours, not another that took the port meanwhile: ours stops at
      # once when it cannot listen.
      if curl -s -o /dev/null "http://127.0.0.1:$candidate/" && grep -q 'Listening on' "$log"; then
        if kill -0 "$pid" 2>/dev/null; then
          started_pids+=("$pid")
          port=$candidate
          return 0
        fi
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  return 1
}

stop_started() {
  local pid
  for pid in "${started_pids[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  started_pids=()
}

# start_exporter LOG TEXTFILE: Debian's node_exporter with only its
# textfile collector, reading the folder TEXTFILE; sets port.
start_exporter() {
  start_on_free_port "$1" prometheus-node-exporter --web.listen-address=127.0.0.1:@PORT@ \
    --collector.disable-defaults --collector.textfile --collector.textfile.directory="$2"
}

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The collection on a fleet (tests/fleet/lib.sh), installed on the
# controller from its tarball: the role installs the .deb built from this
# tree on every host, the playbook gathers every
# host's report into the file for the vendor, and each record must be the
# tool's own answer, run here on that host's tables, while the summary
# must list exactly the hosts those tables make empty, shared or down. On
# the way, the habits of Ansible's users: check mode, a second run that
# changes nothing, --limit, relative paths, gathering without become on a
# host with the capability, the newest version among the artefacts, the
# Prometheus export where node_exporter's directory is (from cron, and on
# the one host whose init is systemd with the packages' timer), a
# failure's words in the file. The role then removes the tool, which must
# leave no trace: no file, no unit, no metrics.
#
#   fleet_test.sh WORK BINARY DEB_FOLDER COLLECTION [SMBIOS_DUMPS_DIR]
#
# WORK keeps the host image across runs; BINARY is the release binary the
# records are compared with; DEB_FOLDER holds tavik-serial_*_amd64.deb;
# COLLECTION is the collection's tarball.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
usage="usage: fleet_test.sh WORK BINARY DEB_FOLDER COLLECTION [SMBIOS_DUMPS_DIR]"
work=${1:?$usage}
binary=${2:?$usage}
debs=${3:?$usage}
collection=${4:?$usage}
dumps=${5:-$fleet_repo/../shared/smbios-dumps}

fleet_prerequisites "$dumps"
compgen -G "$debs/tavik-serial_*_amd64.deb" >/dev/null || skip "no tavik-serial_*_amd64.deb in $debs"
mkdir -p "$work"
work=$(cd "$work" && pwd)
debs=$(cd "$debs" && pwd)
trap 'fleet_stop "$work"' EXIT
# Relative paths are given as a shell user means them: from here.
cd "$work" || exit 1

fleet_image_ready "$work" || { fail "host image" "mmdebstrap or podman import failed"; finish; exit; }
fleet_stop "$work"

fleet_image_ready "$work" "$fleet_systemd_image_packages" || { fail "systemd host image" "mmdebstrap or podman import failed"; finish; exit; }

# Each named host on its own port, the systemd host among them; the host
# that is down on the next one, where nothing may listen.
every_host=("${fleet_named_hosts[@]}" "${fleet_systemd_host[@]}")
hosts=() port=$fleet_first_port
for ((i = 0; i < ${#every_host[@]}; i += 2)); do
  name=${every_host[i]} init=
  [[ $name != "${fleet_systemd_host[0]}" ]] || init=systemd
  fleet_start_host "$work" "$name" "$dumps/${every_host[i + 1]}" "$port" $init || fail "start $name" "podman run failed"
  hosts+=("$name" "$port")
  port=$((port + 1))
done
fleet_port_free "$port" || skip "127.0.0.1:$port, the port of the host that is down, is in use"
hosts+=("$fleet_down_host" "$port")
for ((i = 1; i < ${#hosts[@]} - 2; i += 2)); do
  fleet_wait_for "${hosts[i]}" || fail "sshd of ${hosts[i - 1]}" "127.0.0.1:${hosts[i]} does not answer"
done
rm -rf "$work/collections"
expect_success "install the collection's tarball" \
  ansible-galaxy collection install --no-deps --collections-path "$work/collections" "$collection"
fleet_write_inventory "$work" "$work/collections" "${hosts[@]}"

# playbook NAME PLAYBOOK ARGS...: runs the collection's playbook; its
# output is shown when it fails.
playbook() {
  local name=$1 log="$work/playbook-${1// /-}.log"
  shift
  if ansible-playbook "$@" >"$log" 2>&1; then
    pass "$name"
  else
    fail "$name" "$(grep -E -A8 "^(fatal|failed)" "$log" | head -40)"
  fi
}

# recap LOG: each host's counts of changed and of failed tasks in the log's
# recap; a host whose run failed changed nothing, and must not pass for
# one that had nothing to change.
recap() {
  sed -n 's/^\([^ ]*\) *: ok=[0-9]* *changed=\([0-9]*\) *unreachable=[0-9]* *failed=\([0-9]*\) .*/\1 \2 \3/p' "$work/playbook-${1// /-}.log"
}
# installed HOST: the package's state on HOST.
installed() {
  podman exec "tavik-fleet-$1" dpkg-query -W -f '${db:Status-Status}' tavik-serial 2>/dev/null || echo not-installed
}
reachable="fleet:!$fleet_down_host"

# The artefacts' folder, given relative to this one; beside the package, a
# decoy whose name sorts after it but whose version is older, which apt
# could not install.
rm -rf release && mkdir release && cp "$debs"/tavik-serial_*_amd64.deb release/
package=$(cd release && echo tavik-serial_*_amd64.deb)
version=${package#tavik-serial_}
version=${version%_amd64.deb}
echo "not a package" >"release/tavik-serial_${version}~rc9_amd64.deb"

playbook "install --check" tavik_serial.fleet.install --check \
  -e tavik_serial_hosts="$reachable" -e tavik_serial_artefacts=release
expect_equal "install --check: every host would change" "" "$(recap "install --check" | awk '$2 == 0 || $3 != 0')"
expect_equal "install --check: nothing installed" "not-installed" "$(installed server-1)"

# server-1, without systemd, and the systemd host have node_exporter's
# textfile directory, its user and group, and its state folder the user's
# own, as Debian's prometheus-node-exporter makes them, and cron's folder
# (where the role could write a job, even where it must not). The export
# below runs only once the role has made that folder root's.
exported_host=${fleet_systemd_host[0]}
for name in server-1 "$exported_host"; do
  podman exec "tavik-fleet-$name" sh -c 'groupadd --system prometheus &&
    useradd --system -g prometheus -d /var/lib/prometheus prometheus &&
    mkdir -p /var/lib/prometheus/node-exporter /etc/cron.d && chown prometheus:prometheus /var/lib/prometheus' ||
    fail "$name: node_exporter's directory" "could not be made"
done

playbook "install the .deb with the role" tavik_serial.fleet.install \
  -e tavik_serial_hosts="$reachable" -e tavik_serial_artefacts=release
expect_equal "installed: the newest version, not the last name" "installed" "$(installed server-1)"
playbook "install again" tavik_serial.fleet.install \
  -e tavik_serial_hosts="$reachable" -e tavik_serial_artefacts=release
expect_equal "install again: idempotent, no host changed" "" "$(recap "install again" | awk '$2 != 0 || $3 != 0')"

# Off by default: no host's binary carries a file capability.
for ((i = 0; i < ${#every_host[@]}; i += 2)); do
  name=${every_host[i]}
  expect_equal "$name: installed, without a capability" "no capability" \
    "$(podman exec "tavik-fleet-$name" python3 -c '
import os
try:
    os.getxattr("/usr/bin/tavik-serial", "security.capability")
    print("capability")
except OSError as error:
    print("no capability" if error.errno == 61 else error)')"
done

# Asked for, the Debian package grants the capability its own way, to root
# and the group tavik-serial alone; asked no more, it takes it back.
capability_of() {
  podman exec "tavik-fleet-$1" sh -c 'stat -c "%U:%G %a" /usr/bin/tavik-serial; getcap /usr/bin/tavik-serial'
}
playbook "grant the capability with the role" tavik_serial.fleet.install \
  -e tavik_serial_hosts=server-2 -e tavik_serial_artefacts=release -e tavik_serial_capability=true \
  -e '{"tavik_serial_capability_users": ["admin"]}'
expect_equal "server-2: the capability, for root and the group tavik-serial only" \
  "root:tavik-serial 750
/usr/bin/tavik-serial cap_dac_read_search=ep" "$(capability_of server-2)"
# The login user, a member now, reads the report without root; on server-1,
# without the capability, the same user may not, which shows that the
# gathering did without become.
rm -f capability.json
playbook "gather without become on the capability's host" tavik_serial.fleet.gather \
  --limit server-2,server-1 -e tavik_serial_become=false -e tavik_serial_report_file=capability.json
playbook "take the capability back with the role" tavik_serial.fleet.install \
  -e tavik_serial_hosts=server-2 -e tavik_serial_artefacts=release
expect_equal "server-2: the capability taken back" "root:root 755" "$(capability_of server-2)"

rm -f fleet.json limited.json checked.json
playbook "gather the fleet's reports" tavik_serial.fleet.gather -e tavik_serial_report_file=fleet.json
playbook "gather --limit" tavik_serial.fleet.gather --limit server-1,no-base-board -e tavik_serial_report_file=limited.json
playbook "gather --check" tavik_serial.fleet.gather --check -e tavik_serial_report_file=checked.json
expect_equal "gather --check: no file written" "" "$(ls checked.json 2>/dev/null)"
expect_success "gather --check: it says so" grep -q "check mode: every host was gathered, and nothing was written" "$work/playbook-gather---check.log"

# The records the tool itself gives on each host's tables, run here, and
# the reason it gives for an empty hid (a run without options).
for ((i = 0; i < ${#every_host[@]}; i += 2)); do
  name=${every_host[i]}
  outside_run "$dumps/${every_host[i + 1]}" "$work/$name.report" "$binary" -r
  outside_run "$dumps/${every_host[i + 1]}" "$work/$name.serial" "$binary"
done

# The file for the vendor, judged against those runs and against what the
# chosen tables must give.
check=$(/usr/bin/python3 - "$work" "${every_host[@]}" <<'PY'
import json, re, sys
work, named = sys.argv[1], sys.argv[2::2]
def load(name):
    try:
        with open('%s/%s' % (work, name)) as file:
            return json.load(file)
    except (OSError, ValueError) as error:
        return dict(error=str(error))
report = load('fleet.json')
def tool(name):
    text = open('%s/%s.report.out' % (work, name)).read()
    values = dict(re.findall(r'^(hid|system_uuid|PROC) = "?([^"\n]*)"?$', text, re.M))
    return dict(host=name, **values)
# The module shows the tool's words with their new lines (and backslashes)
# escaped, so that no host can forge a line on the controller.
def reason(name):
    text = open('%s/%s.serial.err' % (work, name)).read().strip()
    return text.replace('\\', '\\\\').replace('\n', '\\n')
expected = dict(
    hosts=sorted((tool(name) for name in named), key=lambda record: record['host']),
    empty_hid=[dict(host=name, reason=reason(name)) for name in sorted(['no-base-board', 'vmware-guest', 'bad-chassis'])],
    shared_hid=[dict(value='6DD5E9585B764438CBBE08713D32F604', hosts=['placeholder-1', 'placeholder-2'])],
    shared_system_uuid=[dict(value='00020003000400050006000700080009', hosts=['placeholder-1', 'placeholder-2'])],
    failed=[],
    unreachable=['down'],
)
actual = dict(report.get('summary', {}), hosts=report.get('hosts'))
actual['unreachable'] = [entry['host'] for entry in actual.get('unreachable', [])]
# Gathered with --limit: those hosts, and nothing about any other.
limited = load('limited.json')
expected['limited to server-1,no-base-board'] = dict(
    hosts=[tool('no-base-board'), tool('server-1')], empty_hid=['no-base-board'], failed=[], unreachable=[])
actual['limited to server-1,no-base-board'] = dict(
    hosts=limited.get('hosts'),
    **{key: [entry['host'] for entry in limited.get('summary', {}).get(key, [])] for key in ('empty_hid', 'failed', 'unreachable')})
# Gathered without become: by a member of the group tavik-serial where the
# capability is, and refused the tables where it is not.
capability = load('capability.json')
expected['without become on the capability host'] = dict(
    hosts=[tool('server-2')], failed=[dict(host='server-1', denied=True)])
actual['without become on the capability host'] = dict(
    hosts=capability.get('hosts'),
    failed=[dict(host=entry.get('host'), denied=entry.get('msg', '').startswith('tavik-serial may not read the firmware tables'))
            for entry in capability.get('summary', {}).get('failed', [])])
for key in expected:
    print('%s %s' % ('same' if expected[key] == actual.get(key) else 'differs', key))
    if expected[key] != actual.get(key):
        print('  expected: %s' % json.dumps(expected[key]))
        print('  actual:   %s' % json.dumps(actual.get(key)))
PY
)
while IFS= read -r line; do
  case $line in
    "same "*) pass "the file for the vendor: ${line#same } as the tool's own runs and the tables give" ;;
    "differs "*) fail "the file for the vendor: ${line#differs }" "$(sed -n "/^differs ${line#differs }\$/,/actual/p" <<<"$check" | tail -2)" ;;
  esac
done <<<"$check"
[[ -n "$check" ]] || fail "the file for the vendor" "$(cat "$work/fleet.json" 2>&1)"

# server-1, with node_exporter's directory and no systemd, runs the export
# from cron: the job's command writes the host's metrics.
job=$(podman exec tavik-fleet-server-1 sed -n 's/^[0-9]* \* \* \* \* root //p' /etc/cron.d/tavik-serial-prometheus)
expect_equal "server-1: the export's cron job" \
  "/usr/libexec/tavik-serial/prometheus-textfile -g prometheus /var/lib/prometheus/node-exporter" "$job"
podman exec tavik-fleet-server-1 sh -c "$job" || fail "server-1: the export's cron job runs" "status $?"
expect_success "server-1: the export's metrics say the run succeeded" \
  podman exec tavik-fleet-server-1 grep -qx 'tavik_serial_success 1' /var/lib/prometheus/node-exporter/tavik-serial.prom
expect_equal "the other hosts: no export without node_exporter" "" \
  "$(podman exec tavik-fleet-server-2 ls /etc/cron.d/tavik-serial-prometheus 2>/dev/null)"

# The systemd host runs the export with the packages' timer, and no cron
# job; the timer's first run comes minutes after boot, so the service the
# timer starts is started here, and must write the metrics of the tool's
# own report on the host's tables.
in_exported() {
  podman exec "tavik-fleet-$exported_host" "$@"
}
expect_equal "$exported_host: the export's timer, enabled and active" "enabled
active" \
  "$(in_exported systemctl is-enabled tavik-serial-prometheus.timer; in_exported systemctl is-active tavik-serial-prometheus.timer)"
expect_equal "$exported_host: no cron job beside the timer" "" "$(in_exported ls /etc/cron.d/tavik-serial-prometheus 2>/dev/null)"
in_exported rm -f /var/lib/prometheus/node-exporter/tavik-serial.prom
in_exported systemctl start tavik-serial-prometheus.service ||
  fail "$exported_host: the export's service runs" "$(in_exported journalctl --no-pager -n 20 -u tavik-serial-prometheus.service)"
expect_equal "$exported_host: the service's metrics are the tool's report on the host's tables" \
  "$(sed -n 's/^hid = "\(.*\)"$/hid="\1",/p; s/^system_uuid = "\(.*\)"$/system_uuid="\1",/p; s/^PROC = \(.*\)$/proc="\1"/p' "$work/$exported_host.report.out" |
    tr -d '\n' | sed 's/.*/tavik_serial_info{&} 1/')
tavik_serial_success 1" \
  "$(in_exported grep -E '^tavik_serial_(info|success)' /var/lib/prometheus/node-exporter/tavik-serial.prom)"

# A host where the module cannot even run: the file keeps the host's words.
podman exec tavik-fleet-desktop-1 mv /usr/bin/sudo /usr/bin/sudo.off
rm -f nosudo.json
playbook "gather a host without sudo" tavik_serial.fleet.gather --limit desktop-1 -e tavik_serial_report_file=nosudo.json
podman exec tavik-fleet-desktop-1 mv /usr/bin/sudo.off /usr/bin/sudo
expect_success "desktop-1 without sudo: the cause is in the file" grep -q 'sudo: not found' nosudo.json

# What the package installed, to be gone after the removal: every file,
# and every folder of its own (the shared ones, /lib or /usr/share/man,
# stay).
podman exec tavik-fleet-server-1 dpkg-query -L tavik-serial >"$work/installed.list" ||
  fail "the package's files" "tavik-serial is not installed on server-1"
playbook "remove the tool with the role" tavik_serial.fleet.install \
  -e tavik_serial_hosts="$reachable" -e tavik_serial_state=absent
for ((i = 0; i < ${#every_host[@]}; i += 2)); do
  name=${every_host[i]}
  left=$(podman exec -i "tavik-fleet-$name" sh -c '
    dpkg-query -W -f "\${db:Status-Status}\n" tavik-serial 2>/dev/null | grep -v "^not-installed$"
    while read -r path; do
      case $path in
        */tavik*) [ -e "$path" ] || [ -L "$path" ] && echo "$path" ;;
        *) [ ! -d "$path" ] && { [ -e "$path" ] || [ -L "$path" ]; } && echo "$path" ;;
      esac
    done
    find /tmp /var/tmp -maxdepth 1 -name "tavik-serial.*"
    find /var/lib/dpkg/info -name "tavik-serial.*"
    find /etc/cron.d /etc/systemd /var/lib/prometheus -name "tavik-serial*" 2>/dev/null
    [ ! -d /run/systemd/system ] || systemctl list-units --all --plain --no-legend "tavik-serial*"
    getent group tavik-serial' <"$work/installed.list")
  expect_equal "$name: removed without a trace" "" "$left"
done
finish

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The collection on a fleet (tests/fleet/lib.sh), installed on the
# controller from its tarball: the role installs the .deb built from this
# tree on every host, the playbook gathers every
# host's report into the file for the vendor, and each record must be the
# tool's own answer, run here on that host's tables, while the summary
# must list exactly the hosts those tables make empty, shared or down. The
# role then removes the tool, which must leave no trace.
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

fleet_image_ready "$work" || { fail "host image" "mmdebstrap or podman import failed"; finish; exit; }
fleet_stop "$work"

# Each named host on its own port; the host that is down on the next one,
# where nothing may listen.
hosts=() port=$fleet_first_port
for ((i = 0; i < ${#fleet_named_hosts[@]}; i += 2)); do
  name=${fleet_named_hosts[i]}
  fleet_start_host "$work" "$name" "$dumps/${fleet_named_hosts[i + 1]}" "$port" || fail "start $name" "podman run failed"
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

playbook "install the .deb with the role" tavik_serial.fleet.install \
  -e tavik_serial_hosts='fleet:!down' -e tavik_serial_artefacts="$debs"

# Off by default: no host's binary carries a file capability.
for ((i = 0; i < ${#fleet_named_hosts[@]}; i += 2)); do
  name=${fleet_named_hosts[i]}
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
  -e tavik_serial_hosts=server-2 -e tavik_serial_artefacts="$debs" -e tavik_serial_capability=true
expect_equal "server-2: the capability, for root and the group tavik-serial only" \
  "root:tavik-serial 750
/usr/bin/tavik-serial cap_dac_read_search=ep" "$(capability_of server-2)"
playbook "take the capability back with the role" tavik_serial.fleet.install \
  -e tavik_serial_hosts=server-2 -e tavik_serial_artefacts="$debs"
expect_equal "server-2: the capability taken back" "root:root 755" "$(capability_of server-2)"

rm -f "$work/fleet.json"
playbook "gather the fleet's reports" tavik_serial.fleet.gather -e tavik_serial_report_file="$work/fleet.json"

# The records the tool itself gives on each host's tables, run here, and
# the reason it gives for an empty hid (a run without options).
for ((i = 0; i < ${#fleet_named_hosts[@]}; i += 2)); do
  name=${fleet_named_hosts[i]}
  outside_run "$dumps/${fleet_named_hosts[i + 1]}" "$work/$name.report" "$binary" -r
  outside_run "$dumps/${fleet_named_hosts[i + 1]}" "$work/$name.serial" "$binary"
done

# The file for the vendor, judged against those runs and against what the
# chosen tables must give.
check=$(/usr/bin/python3 - "$work" "$work/fleet.json" "${fleet_named_hosts[@]}" <<'PY'
import json, re, sys
work, path, named = sys.argv[1], sys.argv[2], sys.argv[3::2]
with open(path) as file:
    report = json.load(file)
def tool(name):
    text = open('%s/%s.report.out' % (work, name)).read()
    values = dict(re.findall(r'^(hid|system_uuid|PROC) = "?([^"\n]*)"?$', text, re.M))
    return dict(host=name, **values)
def reason(name):
    return open('%s/%s.serial.err' % (work, name)).read().strip()
expected = dict(
    hosts=sorted((tool(name) for name in named), key=lambda record: record['host']),
    empty_hid=[dict(host=name, reason=reason(name)) for name in sorted(['no-base-board', 'vmware-guest', 'bad-chassis'])],
    shared_hid=[dict(value='6DD5E9585B764438CBBE08713D32F604', hosts=['placeholder-1', 'placeholder-2'])],
    shared_system_uuid=[dict(value='00020003000400050006000700080009', hosts=['placeholder-1', 'placeholder-2'])],
    failed=[],
    unreachable=['down'],
)
actual = dict(report['summary'], hosts=report['hosts'])
actual['unreachable'] = [entry['host'] for entry in actual['unreachable']]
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

# What the package installed, to be gone after the removal: every file,
# and every folder of its own (the shared ones, /lib or /usr/share/man,
# stay).
podman exec tavik-fleet-server-1 dpkg-query -L tavik-serial >"$work/installed.list" ||
  fail "the package's files" "tavik-serial is not installed on server-1"
playbook "remove the tool with the role" tavik_serial.fleet.install \
  -e tavik_serial_hosts='fleet:!down' -e tavik_serial_state=absent
for ((i = 0; i < ${#fleet_named_hosts[@]}; i += 2)); do
  name=${fleet_named_hosts[i]}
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
    getent group tavik-serial' <"$work/installed.list")
  expect_equal "$name: removed without a trace" "" "$left"
done
finish

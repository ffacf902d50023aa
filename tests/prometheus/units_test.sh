#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The Prometheus export's service and timer as installed: systemd's own
# verifier accepts them (the command exists, the man page they name is
# installed beside them), its offline security review finds the service
# well confined, each confinement setting holds, and only the timer can be
# enabled.
#
#   bash tests/prometheus/units_test.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: units_test.sh BUILD_DIR}
work=$(mktemp -d /tmp/tavik-prometheus-units.XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v systemd-analyze >/dev/null || skip "no systemd-analyze (package systemd)"

# The exposure systemd-analyze gives a service that runs as root, as this
# one must, with everything else taken away: 1.4 today; anything above 2.0
# means a protection was lost. Its threshold counts in tenths.
most_exposure=20

echo "== Prometheus export units ($build)"
install_scratch_prefix
service=tavik-serial-prometheus.service
timer=tavik-serial-prometheus.timer

# The verifier looks the Documentation= man page up with man(1). It only
# warns of an unknown setting, which systemd would ignore: any word from
# it is a finding.
if output=$(cd "$unit_dir" && MANPATH="$prefix/share/man" systemd-analyze verify "$service" "$timer" 2>&1) &&
  [[ -z $output ]]; then
  pass "systemd-analyze verify: both units"
else
  fail "systemd-analyze verify: both units" "$output"
fi
if output=$(systemd-analyze security --offline=yes --threshold="$most_exposure" "$unit_dir/$service" 2>&1); then
  pass "systemd-analyze security: exposure at most 2.0"
else
  fail "systemd-analyze security: exposure at most 2.0" "$(grep -E '✗|Overall' <<<"$output")"
fi

expect_equal "the service runs the installed writer into Debian's textfile directory" \
  "$writer -g $exporter_group $textfile_dir" "$(unit_setting "$service" ExecStart)"
expect_equal "the service may write that directory alone" "$textfile_dir" "$(unit_setting "$service" ReadWritePaths)"
# Each confinement setting on its own: the overall exposure above hardly
# moves when one of them is weakened (ProtectSystem=full instead of strict
# keeps it at 1.4). The writer needs CAP_CHOWN to hand its file to the
# exporter's group; the tool needs CAP_SETUID and CAP_SETGID to give up
# root.
while read -r key value; do
  expect_equal "the service sets $key=$value" "$value" "$(unit_setting "$service" "$key")"
done <<'EOF'
User root
CapabilityBoundingSet CAP_CHOWN CAP_SETUID CAP_SETGID
NoNewPrivileges yes
UMask 0077
ProtectSystem strict
ProtectHome yes
PrivateMounts yes
PrivateTmp yes
PrivateDevices yes
PrivateNetwork yes
PrivateIPC yes
IPAddressDeny any
RestrictAddressFamilies AF_UNIX
ProtectKernelTunables yes
ProtectKernelModules yes
ProtectKernelLogs yes
ProtectControlGroups yes
ProtectClock yes
ProtectHostname yes
ProtectProc invisible
ProcSubset pid
RestrictNamespaces yes
RestrictRealtime yes
RestrictSUIDSGID yes
LockPersonality yes
MemoryDenyWriteExecute yes
RemoveIPC yes
KeyringMode private
SystemCallArchitectures native
SystemCallFilter @system-service
SystemCallErrorNumber EPERM
EOF
# Enabling the timer is the one way to start the export: the service has
# no [Install] section of its own.
expect_equal "only the timer can be enabled" "timers.target" \
  "$(unit_setting "$service" WantedBy)$(unit_setting "$timer" WantedBy)"
finish

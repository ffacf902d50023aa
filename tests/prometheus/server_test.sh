#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The shipped rules on a real server. Each machine of the table below gets
# its own textfile, written by the service's own command as root on its
# real firmware tables (in a private mount namespace, as the textfile check
# runs it), and its own Debian prometheus-node-exporter on 127.0.0.1; one
# more exporter has no export. Debian's prometheus scrapes them all every
# second and evaluates the installed rules as often; its alerts API must
# then show exactly the alerts expected, each naming its machine, pending
# or firing (their `for` has not run out). All ten listen on ports of
# 9190-9199.
#
#   bash tests/prometheus/server_test.sh BUILD_DIR DUMPS_DIR
set -uo pipefail
build=${1:?usage: server_test.sh BUILD_DIR DUMPS_DIR}
dumps=${2:?usage: server_test.sh BUILD_DIR DUMPS_DIR}
work=$(mktemp -d /tmp/tavik-prometheus-server.XXXXXX)
trap 'stop_started; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

((EUID == 0)) || skip "needs root: the private mount namespaces and the root-only tables"
for program in prometheus prometheus-node-exporter curl jq unshare setpriv; do
  command -v "$program" >/dev/null || skip "no $program (scripts/test-stages/85-prometheus.packages)"
done
getent group "$exporter_group" >/dev/null || skip "no group $exporter_group (package prometheus-node-exporter)"
[[ -d $textfile_dir ]] || skip "no $textfile_dir (package prometheus-node-exporter)"
[[ -d $dumps ]] || skip "no real tables in $dumps"

# How long the alerts may take to settle: a few scrapes and evaluations.
most_seconds=60

# The machines: name, the folder of its tables (empty: no export), and the
# alerts expected of it.
truncated=$work/truncated
mkdir "$truncated"
cp "$sample_tables/smbios_entry_point" "$truncated/"
head -c 100 "$sample_tables/DMI" >"$truncated/DMI"
machines=(
  # Two boards whose firmware carries the same placeholder serials.
  "placeholder-board-1|$dumps/gigabyte-b550i-aorus-pro-ax|TavikSerialDuplicateHid"
  "placeholder-board-2|$dumps/gigabyte-b560m-ds3h-v2|TavikSerialDuplicateHid"
  # Two machines with their own serials and the same placeholder UUID.
  "shared-uuid-1|$dumps/aic-ha401-lb2|TavikSerialDuplicateSystemUuid"
  "shared-uuid-2|$dumps/synology-ds718-plus|TavikSerialDuplicateSystemUuid"
  # A virtual machine without a base board: an empty hid.
  "no-base-board|$dumps/qemu-kvm-vm|TavikSerialEmptyHid"
  # A table cut short: the run fails.
  "failing|$truncated|TavikSerialRunFailed"
  "unique-1|$dumps/asrock-a520m-itx-ac|"
  "unique-2|$dumps/dell-g15-5510|"
  # node_exporter alone.
  "no-export||TavikSerialExportMissing"
)

echo "== Prometheus server with the shipped rules ($build)"
install_scratch_prefix
chmod 0755 "$work"
config=$work/prometheus.yml
{
  echo "global:"
  echo "  scrape_interval: 1s"
  echo "  evaluation_interval: 1s"
  echo "rule_files:"
  echo "  - $prefix/$rules_file"
  echo "scrape_configs:"
  echo "  - job_name: node"
  echo "    static_configs:"
} >"$config"
expected=
for machine in "${machines[@]}"; do
  IFS='|' read -r name tables alert <<<"$machine"
  textfile=$work/textfile-$name
  mkdir -m 0755 "$textfile"
  if [[ -n $tables ]]; then
    [[ -d $tables ]] || skip "no real tables $tables"
    run_service_command "$work/writer-$name" "$tables" "$textfile"
  fi
  if ! start_exporter "$work/exporter-$name.log" "$textfile"; then
    fail "node_exporter of $name answers on a port of 9190-9199" "$(cat "$work/exporter-$name.log")"
    finish
    exit
  fi
  printf '      - targets: ["127.0.0.1:%s"]\n        labels: {machine: "%s"}\n' "$port" "$name" >>"$config"
  [[ -z $alert ]] || expected+="$alert $name"$'\n'
done
expected=$(sort <<<"$expected" | sed '/^$/d')
expect_equal "the failing machine's run failed (status 1)" 1 "$(cat "$work/writer-failing.status")"

data=$work/data
mkdir -m 0700 "$data"
chown "$exporter_group:$exporter_group" "$data"
if ! start_on_free_port "$work/prometheus.log" prometheus --config.file="$config" \
  --storage.tsdb.path="$data" --web.listen-address=127.0.0.1:@PORT@; then
  fail "prometheus answers on a port of 9190-9199" "$(tail -20 "$work/prometheus.log")"
  finish
  exit
fi
api=http://127.0.0.1:$port/api/v1

# alerts: the server's alerts, "ALERT MACHINE" a line, sorted.
alerts() {
  curl -fsS "$api/alerts" | jq -r '.data.alerts[] | "\(.labels.alertname) \(.labels.machine)"' | sort
}
seen=
started=$SECONDS
while ((SECONDS - started < most_seconds)); do
  seen=$(alerts)
  [[ $seen == "$expected" ]] && break
  sleep 1
done
expect_equal "exactly the expected alerts, each naming its machine" "$expected" "$seen"
expect_equal "each pending or firing" "" \
  "$(curl -fsS "$api/alerts" | jq -r '.data.alerts[] | select(.state != "pending" and .state != "firing") | .labels.alertname')"
# The labels an administrator acts on: the shared hid, the shared UUID, the
# reason in the tool's own words.
alert_label() {
  curl -fsS "$api/alerts" | jq -r --arg name "$1" --arg key "$2" \
    '[.data.alerts[] | select(.labels.alertname == $name) | .labels[$key]] | unique | join(" ")'
}
report_value() {
  with_tables "$1" "$prefix/bin/tavik-serial" -r | sed -n "s/^$2 = \"\\(.*\\)\"$/\\1/p"
}
expect_equal "the duplicate hid alerts name the hid" \
  "$(report_value "$dumps/gigabyte-b550i-aorus-pro-ax" hid)" "$(alert_label TavikSerialDuplicateHid hid)"
expect_equal "the duplicate UUID alerts name the UUID" \
  "$(report_value "$dumps/aic-ha401-lb2" system_uuid)" "$(alert_label TavikSerialDuplicateSystemUuid system_uuid)"
capture "$work/failing-tool" with_tables "$truncated" "$prefix/bin/tavik-serial" -r
expect_equal "the failed run's alert gives the tool's reason" "$(cat "$work/failing-tool.err")" \
  "$(alert_label TavikSerialRunFailed reason)"
finish

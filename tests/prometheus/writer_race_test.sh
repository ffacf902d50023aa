#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The race of a hostile exporter user against the writer run as root, as
# on Debian, where /var/lib/prometheus belongs to the user prometheus and
# the root-owned textfile directory sits inside it. The user prometheus
# itself, with no capability (read from inside its own loop), keeps
# renaming that directory away, putting its own in its place and swapping
# a link to a stand-in for /etc/shadow in for every file the writer makes
# there, while the installed writer runs again and again, bounded in count
# and time. The stand-in must never change: not its bytes, owner, group
# nor mode.
#
#   bash tests/prometheus/writer_race_test.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: writer_race_test.sh BUILD_DIR}
work=$(mktemp -d /tmp/tavik-prometheus-race.XXXXXX)
attacker_pid=
trap '[[ -z $attacker_pid ]] || { kill "$attacker_pid"; wait "$attacker_pid"; } 2>/dev/null; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

((EUID == 0)) || skip "needs root: the writer runs as root, the attacker as the exporter's user"
command -v setpriv >/dev/null || skip "no setpriv (package util-linux)"
getent passwd "$exporter_group" >/dev/null || skip "no user $exporter_group (package prometheus-node-exporter)"

# At most this many runs of the writer, for at most this many seconds.
most_runs=200
most_seconds=20

echo "== Prometheus writer against a racing exporter user ($build)"
install_scratch_prefix
chmod 0755 "$work"
# The exporter's home as Debian has it, the textfile directory in it.
home=$work/prometheus
mkdir -m 0755 "$home" "$home/node-exporter"
chown "$exporter_group:$exporter_group" "$home"
shadow=$work/shadow
printf 'root:$y$j9T$stand-in:20000:0:99999:7:::\n' >"$shadow"
chmod 0600 "$shadow"
shadow_before=$(stat -c '%U %G %a %s' "$shadow"; md5sum <"$shadow")

# A tool that answers at once: the race is in the writing.
tool=$work/tool
cat >"$tool" <<'EOF'
#!/bin/sh
printf 'hid = ""\nsystem_uuid = "00020003000400050006000700080009"\nPROC = 1\n'
EOF
chmod 0755 "$tool"

# The attacker: as the user, a loop that owns the textfile path.
cat >"$work/attack.sh" <<'EOF'
home=$1 shadow=$2 deadline=$3 stop=$4
grep '^CapEff:' /proc/self/status >"$home/capabilities"
swaps=0 links=0
while [[ ! -e $stop ]] && ((SECONDS < deadline)); do
  if [[ ! -O $home/node-exporter ]]; then
    mv "$home/node-exporter" "$home/taken.$swaps" 2>/dev/null
    mkdir -m 0755 "$home/node-exporter" 2>/dev/null && swaps=$((swaps + 1))
  fi
  for made in "$home"/node-exporter/.tavik-serial.prom.* "$home"/node-exporter/tavik-serial.prom; do
    [[ -e $made && ! -L $made ]] || continue
    ln -sfn "$shadow" "$made" 2>/dev/null && links=$((links + 1))
  done
done
echo "$swaps $links" >"$home/counts"
EOF
setpriv --reuid="$exporter_group" --regid="$exporter_group" --clear-groups -- \
  bash "$work/attack.sh" "$home" "$shadow" "$most_seconds" "$work/stop" &
attacker_pid=$!
# The writer starts once the attacker has taken the path.
for tries in {1..50}; do
  [[ -O $home/node-exporter ]] || break
  sleep 0.1
done

statuses=()
runs=0
while ((runs < most_runs && SECONDS < most_seconds)) && kill -0 "$attacker_pid" 2>/dev/null; do
  "$writer" -t "$tool" -g "$exporter_group" "$home/node-exporter" >/dev/null 2>&1
  statuses+=("$?")
  runs=$((runs + 1))
done
touch "$work/stop"
wait "$attacker_pid" 2>/dev/null
attacker_pid=

expect_equal "the attacker ran with no capability" "CapEff:	0000000000000000" "$(cat "$home/capabilities" 2>/dev/null)"
read -r swaps links <"$home/counts" 2>/dev/null
if ((${swaps:-0} > 0)); then
  pass "the attacker put its own folder in place ($swaps times, $links links) during $runs runs"
else
  fail "the attacker put its own folder in place" "swaps '${swaps:-}', links '${links:-}', runs $runs"
fi
expect_equal "the stand-in for /etc/shadow is unchanged" "$shadow_before" "$(stat -c '%U %G %a %s' "$shadow"; md5sum <"$shadow")"
expect_equal "every run refused the folder (status 3)" "" "$(printf '%s\n' "${statuses[@]}" | grep -vx 3 | sort | uniq -c)"
finish

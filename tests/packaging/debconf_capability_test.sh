#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The Debian package's capability question (debian/tavik-serial.templates),
# answered ahead with debconf-set-selections as an unattended install is,
# through install, upgrade, reconfigure, removal and purge, with the
# package installed on this machine by dpkg:
#
# - no answer: nothing granted, and nobody gets the documented permission
#   error;
# - yes: the system group tavik-serial, the binary root:tavik-serial 0750
#   by dpkg-statoverride, and cap_dac_read_search on it; a member of the
#   group reads the root-only tables and gets root's answer, any other user
#   may not even run the binary. An upgrade keeps all of it;
# - no on reconfigure: all of it undone but the group, which removal keeps
#   too; purge removes the group and the answer;
# - the priority it is asked at, seen through the teletype frontend: not
#   asked at debconf's default priority, asked at medium;
# - a non-system group tavik-serial that the administrator made: used, and
#   kept on purge;
# - under the administrator's own override (root root 0755 or 4755), yes
#   grants nothing and the postinst says why.
#
#   bash tests/packaging/debconf_capability_test.sh PACKAGE.deb
#
# Needs root and a machine without tavik-serial installed; runs the
# binary on the sample tables in a private mount namespace.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

deb=$(realpath "${1:?usage: debconf_capability_test.sh PACKAGE.deb}")
binary=/usr/bin/tavik-serial
group=tavik-serial
question=tavik-serial/grant-capability
capability=cap_dac_read_search=ep

echo "== debconf capability question ($deb)"
((EUID == 0)) || skip "needs root to install the package and mount the tables"
if dpkg-query -W -f='${Status}' tavik-serial 2>/dev/null | grep -q ' installed' || [[ -e "$binary" ]]; then
  fail "debconf capability question" "tavik-serial is already installed on this machine; remove it first"
  finish
  exit
fi
if getent group "$group" >/dev/null; then
  fail "debconf capability question" "the group $group exists already; remove it first"
  finish
  exit
fi

export DEBIAN_FRONTEND=noninteractive
# answer yes|no: the administrator's answer, given ahead.
answer() {
  local value=false
  [[ $1 == yes ]] && value=true
  echo "tavik-serial $question boolean $value" | debconf-set-selections
}
purge() {
  dpkg --purge tavik-serial >/dev/null 2>&1
  # An administrator's override that a failed check left behind.
  dpkg-statoverride --remove "$binary" >/dev/null 2>&1
  # Answers given ahead of an install that never happened.
  echo PURGE | debconf-communicate tavik-serial >/dev/null 2>&1
}
trap purge EXIT

# What the machine shows of the choice: the binary's owner, group and mode,
# its capability, the statoverride and the group.
state() {
  echo "file: $(stat -c '%U %G %a' "$binary" 2>&1)"
  echo "capability: $(getcap "$binary" 2>&1 | sed 's/^[^ ]* //')"
  echo "statoverride: $(dpkg-statoverride --list "$binary")"
  echo "group: $(getent group "$group" | cut -d: -f1)"
}
state_without_file() { state | sed '1,2d'; }
granted="file: root $group 750
capability: $capability
statoverride: root $group 750 $binary
group: $group"
not_granted="file: root root 755
capability: 
statoverride: 
group: "

# How users fare on the sample tables: root; nobody; nobody in the group.
root_answer=
run_as() {
  case $1 in
    root) run_with_tables root "$sample_tables" "$binary" ;;
    nobody) run_with_tables nobody "$sample_tables" "$binary" ;;
    member) run_with_tables root "$sample_tables" "${as_nobody[@]}" -G "$group" -- "$binary" ;;
  esac
}
refused="Error: Can't open $tables_dir/smbios_entry_point

Caused by:
    Permission denied (os error 13)
exit status 1"

# Unattended, no answer given: the default.
expect_success "dpkg -i, no answer given" dpkg -i "$deb"
expect_equal "the answer is no" "$question: false" "$(debconf-show tavik-serial | sed 's/^[* ] //')"
expect_equal "nothing granted" "$not_granted" "$(state)"
root_answer=$(run_as root)
if [[ "$root_answer" =~ ^[0-9A-F]{32}$'\n'"exit status 0"$ ]]; then
  pass "root gets a serial number"
else
  fail "root gets a serial number" "$root_answer"
fi
expect_equal "nobody gets the documented permission error" "$refused" "$(run_as nobody)"
expect_success "dpkg --purge" dpkg --purge tavik-serial

# Yes, given ahead.
answer yes
expect_success "dpkg -i, answer yes" dpkg -i "$deb"
expect_equal "granted to the group" "$granted" "$(state)"
if getent group "$group" | awk -F: '{ exit !($3 < 1000) }'; then
  pass "$group is a system group"
else
  fail "$group is a system group" "$(getent group "$group")"
fi
expect_equal "a member of $group gets root's answer" "$root_answer" "$(run_as member)"
# Whether nobody, with these runuser options, may execute the binary: its
# version line needs no table.
may_run() {
  "${as_nobody[@]}" "$@" -- "$binary" -V >/dev/null 2>&1 && echo yes || echo no
}
expect_equal "nobody outside $group may not run it, a member may" "no yes" \
  "$(may_run) $(may_run -G "$group")"
expect_success "dpkg -i again (an upgrade unpacks the binary anew)" dpkg -i "$deb"
expect_equal "the upgrade keeps it granted" "$granted" "$(state)"

# Changed on reconfigure, both ways.
answer no
expect_success "dpkg-reconfigure, answer no" dpkg-reconfigure tavik-serial
expect_equal "revoked, the group kept" "${not_granted%group: }group: $group" "$(state)"
expect_equal "nobody gets the documented permission error again" "$refused" "$(run_as nobody)"
answer yes
expect_success "dpkg-reconfigure, answer yes" dpkg-reconfigure tavik-serial
expect_equal "granted again" "$granted" "$(state)"

# Removal and purge.
expect_success "dpkg -r" dpkg -r tavik-serial
expect_equal "removed: no statoverride left, the group kept" "statoverride: 
group: $group" "$(state_without_file)"
expect_success "dpkg --purge" dpkg --purge tavik-serial
expect_equal "purged: no statoverride, no group" "statoverride: 
group: " "$(state_without_file)"
expect_equal "purged: debconf forgot the answer" "" "$(debconf-get-selections 2>/dev/null | grep -F "$question")"

# The administrator's own override, world-executable or set-user-ID: the
# answer yes grants nothing on it and says why. Under 0755 nobody stays
# refused; under 4755 every user runs it as root, which is the
# administrator's own choice, not the package's.
for mode in 755 4755; do
  override="root root $mode $binary"
  dpkg-statoverride --add root root "$mode" "$binary"
  answer yes
  output=$(dpkg -i "$deb" 2>&1)
  expect_equal "dpkg -i under the administrator's override $mode, answer yes" 0 "$?"
  expect_equal "override $mode: nothing granted" "file: root root $mode
capability: 
statoverride: $override" "$(state | sed -n 1,3p)"
  if grep -qF "$capability is not granted" <<<"$output"; then
    pass "override $mode: the postinst says why it did not grant"
  else
    fail "override $mode: the postinst says why it did not grant" "$output"
  fi
  if [[ "$mode" == 755 ]]; then
    expect_equal "override $mode: nobody gets the documented permission error" "$refused" "$(run_as nobody)"
  fi
  expect_success "override $mode: dpkg --purge" dpkg --purge tavik-serial
  dpkg-statoverride --remove "$binary"
done

# The priority of the question, seen as an administrator sees it: debconf's
# teletype frontend prints each question it asks and reads the answer from
# its input. At debconf's default priority, high, an install goes on
# without asking (the default answer, no, is the safe one); at medium the
# question is asked and the answer typed is carried out.
question_text="Should members of the group $group read the firmware tables?"
install_asked_at() {
  printf '%s\n' "$2" | DEBIAN_FRONTEND=teletype DEBIAN_PRIORITY=$1 dpkg -i "$deb" 2>&1
}
output=$(install_asked_at high yes)
expect_equal "at the default priority, high: not asked" "0" "$(grep -cF "$question_text" <<<"$output")"
expect_equal "at high: nothing granted" "$not_granted" "$(state)"
purge
output=$(install_asked_at medium yes)
expect_equal "at medium: asked once" "1" "$(grep -cF "$question_text" <<<"$output")"
expect_equal "at medium: the answer yes is carried out" "$granted" "$(state)"
purge

# A group of the same name that the administrator made, no system group:
# the install takes it as it is rather than fail in addgroup, and purge
# leaves it, as it is not the package's.
remove_own_group() { getent group "$group" >/dev/null && groupdel "$group"; }
trap 'purge; remove_own_group' EXIT
groupadd "$group"
answer yes
expect_success "dpkg -i, answer yes, a non-system group $group already there" dpkg -i "$deb"
expect_equal "granted to the existing group" "$granted" "$(state)"
expect_success "dpkg --purge" dpkg --purge tavik-serial
expect_equal "purged: the administrator's group kept" "statoverride: 
group: $group" "$(state_without_file)"
remove_own_group

finish

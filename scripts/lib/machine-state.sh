# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# What a run that must leave the machine as it was may not change: its
# packages and its users and groups. Sourced, not run.
#
#   machine_state_mark        remembers the machine as it is now
#   machine_state_changes     prints what changed since (nothing: nothing did)
#
# dpkg logs every change of a package's state, an install that a purge
# undid included, which a list of the packages taken before and after would
# not show. The log is read from where the mark left it.

dpkg_log=/var/log/dpkg.log

machine_state_mark() {
  machine_dpkg_lines=$(wc -l <"$dpkg_log" 2>/dev/null || echo 0)
  machine_accounts=$(getent passwd; getent group)
}

machine_state_changes() {
  tail -n "+$((machine_dpkg_lines + 1))" "$dpkg_log" 2>/dev/null | grep ' status '
  diff <(printf '%s\n' "$machine_accounts") <(getent passwd; getent group) | grep '^[<>]'
  return 0
}

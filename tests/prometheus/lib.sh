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
# writer names the installed binary and the service the installed writer;
# sets prefix, unit_dir and writer.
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
}

# unit_setting UNIT KEY: the values of KEY= in the installed UNIT, one per
# line.
unit_setting() {
  sed -n "s/^$2=//p" "$unit_dir/$1"
}

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Builds tavik-serial and runs it on this machine.
#
#   bash scripts/build-and-run.sh
#
# 1. Installs the Debian packages listed in scripts/build.packages that are
#    missing (apt-get, through sudo when not root). Nothing else is
#    installed: the tool stays in the build tree.
# 2. Builds the release build in build/release (preset release of
#    CMakePresets.json).
# 3. Runs the tool for real on this machine: its version line, then its
#    default mode, the machine serial number. Reading the firmware tables
#    needs root, their owner, or the capability cap_dac_read_search
#    (README, "Privileges and the capability"); whatever the tool answers,
#    an error report included, is shown as it is.
# 4. Where this machine has no /sys/firmware/dmi/tables/ (many containers
#    and some virtual machines), it then shows the tool working on a sample
#    table made by the test fixture builder, inside the private mount
#    namespace the end-to-end tests use, and says so.
#
# Running it again rebuilds only what changed. Exits non-zero only when the
# build or the sample demonstration fails: the tool's own answer on this
# machine, an error included, is the honest result, not a failure.
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build/release"
tables_dir=/sys/firmware/dmi/tables

source "$repo/scripts/install-packages.sh"

# Runs the tool and shows its exit status; the status is not this script's.
show_tool_run() {
  echo "\$ $tool${*:+ $*}"
  "$tool" "$@"
  echo "(exit status $?)"
}

install_missing_packages "$repo/scripts/build.packages" || exit 1

echo "== building the release build in $build"
cd "$repo" || exit 1
# Configure's output is shown: it says which commit the version line will
# name, or why none.
cmake --preset release || exit 1
cmake --build --preset release --target tavik-serial || exit 1
tool="$build/src/tavik-serial"

echo
echo "== tavik-serial on THIS machine, for real"
show_tool_run -V
show_tool_run

if [[ -d "$tables_dir" ]]; then
  if [[ ! -r "$tables_dir/DMI" ]]; then
    echo
    echo "The firmware tables are readable by root only: run the tool as root (sudo \"$tool\")."
  fi
  exit 0
fi

echo
echo "This machine has no $tables_dir/ (as in many containers and some virtual"
echo "machines), so the error report above is the tool's honest answer here."
echo
echo "== tavik-serial on a SAMPLE table (made up, not this machine's)"
cmake --build --preset release --target sample-table-demo >/dev/null || exit 1
"$build/tools/sample-table-demo" "$tool"

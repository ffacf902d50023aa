#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# TAVIK_INSTALL_SETCAP: an install into a prefix grants the binary
# cap_dac_read_search, a staged (DESTDIR) install does not. The capability
# is enough: an unprivileged user running the granted binary reads
# root-only firmware tables and gets the same answer as root, while the
# same binary without it is refused. (The Debian package asks the
# administrator instead: debconf_capability_test.sh.)
#
#   bash tests/packaging/capability_test.sh BUILD_DIR
#
# Needs root (setcap, mount namespaces). The tables are the sample
# tables, put at the real paths inside a private mount namespace.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

build=${1:?usage: capability_test.sh BUILD_DIR}
tables=$sample_tables
capability="cap_dac_read_search=ep"

echo "== capability option ($build)"
((EUID == 0)) || skip "needs root to grant capabilities and mount the tables"

work=$(mktemp -d /tmp/tavik-capability-test.XXXXXX)
# The unprivileged user must be able to reach the installed binaries.
chmod 755 "$work"
restore() {
  cmake "$build" -DTAVIK_INSTALL_SETCAP=OFF >/dev/null
  rm -rf "$work"
}
trap restore EXIT
cmake "$build" -DTAVIK_INSTALL_SETCAP=ON >/dev/null

# A staged install is not the binary that will run: no capability.
if output=$(DESTDIR="$work/staged" cmake --install "$build" --prefix /usr 2>&1); then
  expect_equal "DESTDIR install grants nothing" "" "$(getcap "$work/staged/usr/bin/tavik-serial")"
  if grep -q "staged install, not granting $capability" <<<"$output"; then
    pass "DESTDIR install says why it grants nothing"
  else
    fail "DESTDIR install says why it grants nothing" "$output"
  fi
else
  fail "DESTDIR install with TAVIK_INSTALL_SETCAP" "$output"
fi

granted="$work/prefix/bin/tavik-serial"
if output=$(cmake --install "$build" --prefix "$work/prefix" 2>&1); then
  expect_equal "prefix install grants $capability alone" "$granted $capability" "$(getcap "$granted")"
else
  fail "prefix install with TAVIK_INSTALL_SETCAP" "$output"
fi

# Copying drops the capability: the same binary without it.
plain="$work/plain/tavik-serial"
mkdir -p "$work/plain" && chmod 755 "$work/plain" && cp "$granted" "$plain"
expect_equal "a copy carries no capability" "" "$(getcap "$plain")"

as_root=$(run_with_tables root "$tables" "$plain")
if [[ "$as_root" =~ ^[0-9A-F]{32}$'\n'"exit status 0"$ ]]; then
  pass "root reads the tables and gets a serial number"
else
  fail "root reads the tables and gets a serial number" "$as_root"
fi
expect_equal "nobody without the capability is refused" \
  "Error: Can't open $tables_dir/smbios_entry_point

Caused by:
    Permission denied (os error 13)
exit status 1" "$(run_with_tables nobody "$tables" "$plain")"
expect_equal "nobody with $capability gets root's answer" "$as_root" "$(run_with_tables nobody "$tables" "$granted")"
expect_equal "nobody with $capability gets root's report" "$(run_with_tables root "$tables" "$plain" -r)" \
  "$(run_with_tables nobody "$tables" "$granted" -r)"

finish

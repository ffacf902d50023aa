#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# A binary Debian package built by dpkg-buildpackage: its control fields
# and files, and an install-run-remove cycle with dpkg on this machine that
# must leave nothing behind. (lintian judges the packages as a whole,
# source included: lintian_test.sh.)
#
#   bash tests/packaging/package_test.sh PACKAGE.deb BINARY
#
# BINARY is a release build's binary of the same commit, whose version
# line the installed one must print. The dpkg cycle needs root and a machine without tavik-serial
# installed; it is skipped, saying why, otherwise.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

deb=${1:?usage: package_test.sh PACKAGE.deb BINARY}
binary=${2:?usage: package_test.sh PACKAGE.deb BINARY}
version=$("$binary" -V | cut -d' ' -f2)

echo "== Debian package ($deb)"

field() { dpkg-deb -f "$deb" "$1"; }
expect_equal "Package" tavik-serial "$(field Package)"
if [[ "$(field Version)" =~ ^${version//./\\.}-[0-9]+$ ]]; then
  pass "Version is the binary's and a Debian revision"
else
  fail "Version is the binary's and a Debian revision" "binary: $version, package: $(field Version)"
fi
architecture=$(field Architecture)
expect_equal "Section" utils "$(field Section)"
expect_equal "Priority" optional "$(field Priority)"
# The shared libraries the binary needs, as dpkg-shlibdeps names them, and
# what the capability's debconf question and group need; versions aside.
expect_equal "Depends: the libraries, debconf and adduser" \
  "adduser, debconf | debconf-2.0, libc6, libgcc-s1, libnettle8, libstdc++6" \
  "$(field Depends | sed 's/ ([^)]*)//g' | tr ',' '\n' | sed 's/^ *//' | LC_ALL=C sort | paste -sd, | sed 's/,/, /g')"
expect_equal "Recommends: setcap, to grant the capability" libcap2-bin "$(field Recommends)"
expect_equal "no Pre-Depends and no Built-Using: nothing embedded" "" "$(dpkg-deb -f "$deb" Pre-Depends Built-Using)"
if [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]]; then
  pass "Maintainer is a name and an address"
else
  fail "Maintainer is a name and an address" "$(field Maintainer)"
fi
if [[ "$(field Description)" == "stable machine serial number"*$'\n'*SMBIOS* ]]; then
  pass "Description has a synopsis and a long description"
else
  fail "Description has a synopsis and a long description" "$(field Description)"
fi
# The debconf question and the scripts that act on its answer; debhelper's
# maintainer scripts also stop the Prometheus export's units on removal and
# forget them on purge, and enable nothing.
expect_equal "control files" "./config ./control ./md5sums ./postinst ./postrm ./prerm ./templates" \
  "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '^\./$' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"

files=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '{print $1, $2, $6}' | LC_ALL=C sort -k3)
# Built on Debian 12, whose dh_installsystemd takes units from
# /lib/systemd/system alone (debian/rules).
expected_files="drwxr-xr-x root/root ./
drwxr-xr-x root/root ./lib/
drwxr-xr-x root/root ./lib/systemd/
drwxr-xr-x root/root ./lib/systemd/system/
-rw-r--r-- root/root ./lib/systemd/system/tavik-serial-prometheus.service
-rw-r--r-- root/root ./lib/systemd/system/tavik-serial-prometheus.timer
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/tavik-serial
drwxr-xr-x root/root ./usr/libexec/
drwxr-xr-x root/root ./usr/libexec/tavik-serial/
-rwxr-xr-x root/root ./usr/libexec/tavik-serial/prometheus-textfile
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/bash-completion/
drwxr-xr-x root/root ./usr/share/bash-completion/completions/
-rw-r--r-- root/root ./usr/share/bash-completion/completions/tavik-serial
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/tavik-serial/
-rw-r--r-- root/root ./usr/share/doc/tavik-serial/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/tavik-serial/copyright
-rw-r--r-- root/root ./usr/share/doc/tavik-serial/troubleshooting.md.gz
drwxr-xr-x root/root ./usr/share/fish/
drwxr-xr-x root/root ./usr/share/fish/vendor_completions.d/
-rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/tavik-serial.fish
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/tavik-serial
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/tavik-serial.1.gz
drwxr-xr-x root/root ./usr/share/tavik-serial/
drwxr-xr-x root/root ./usr/share/tavik-serial/prometheus/
-rw-r--r-- root/root ./usr/share/tavik-serial/prometheus/tavik-serial.rules.yml
drwxr-xr-x root/root ./usr/share/zsh/
drwxr-xr-x root/root ./usr/share/zsh/vendor-completions/
-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_tavik-serial
"
expect_equal "files, owners and modes" "$expected_files" "$files"$'\n'

unpacked=$(mktemp -d /tmp/tavik-package-test.XXXXXX)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for gz in usr/share/man/man1/tavik-serial.1.gz usr/share/doc/tavik-serial/changelog.Debian.gz; do
  if is_reproducible_gzip "$unpacked/$gz" && gzip -t "$unpacked/$gz"; then
    pass "$gz compressed with gzip -9n"
  else
    fail "$gz compressed with gzip -9n"
  fi
done
if file "$unpacked/usr/bin/tavik-serial" | grep -q 'pie executable.*, dynamically linked, .*, stripped'; then
  pass "binary is a stripped PIE, linked dynamically"
else
  fail "binary is a stripped PIE, linked dynamically" "$(file "$unpacked/usr/bin/tavik-serial")"
fi
expect_equal "changelog's latest entry is this version" "tavik-serial ($(field Version))" \
  "$(gzip -dc "$unpacked/usr/share/doc/tavik-serial/changelog.Debian.gz" | head -n1 | cut -d' ' -f1,2)"

# The install-run-remove cycle changes this machine, so it runs only where
# that is allowed and nothing is in the way.
if [[ "$architecture" != "$(dpkg --print-architecture)" ]]; then
  skip_part "dpkg install-remove cycle: a package for $architecture"
elif ((EUID != 0)); then
  skip_part "dpkg install-remove cycle: needs root"
elif dpkg-query -W -f='${Status}' tavik-serial 2>/dev/null | grep -q installed || [[ -e /usr/bin/tavik-serial ]]; then
  fail "dpkg install-remove cycle" "tavik-serial is already installed on this machine; remove it first"
else
  package_paths=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$')
  # The paths the package owns alone: its files and its own directories.
  own_paths=$(grep tavik-serial <<<"$package_paths")
  leftovers() {
    local path
    for path in $own_paths; do [[ -e "$path" ]] && echo "$path"; done
    ls /var/lib/dpkg/info/tavik-serial.* 2>/dev/null
  }

  # Unattended, as a fleet installs it: the debconf question keeps its
  # default.
  export DEBIAN_FRONTEND=noninteractive
  expect_success "dpkg -i" dpkg -i "$deb"
  expect_equal "installed tavik-serial -V is the release build's" "$("$binary" -V)" "$(PATH=/usr/bin tavik-serial -V 2>&1)"
  expect_equal "no capability granted by default" "" "$(getcap /usr/bin/tavik-serial)"
  expect_equal "man page found by man -w" "/usr/share/man/man1/tavik-serial.1.gz" \
    "$(man -w tavik-serial 2>&1 || true)"
  # Exporting the serials to Prometheus is the administrator's choice.
  expect_equal "the Prometheus export is not enabled" "" \
    "$(find /etc/systemd/system -name 'tavik-serial-prometheus.*' 2>&1)"
  # What the export's timer would have left, in the folder its unit
  # names; removal must take it away, and leave node_exporter's folder.
  unit=$(ls /lib/systemd/system/tavik-serial-prometheus.service /usr/lib/systemd/system/tavik-serial-prometheus.service 2>/dev/null | head -n1)
  textfile_dir=$(sed -n 's/^ExecStart=.* //p' "$unit")
  # The highest folder of that path this check makes, to take away after.
  made_textfile_dir=
  if [[ ! -d "$textfile_dir" ]]; then
    made_textfile_dir=$textfile_dir
    while [[ ! -d "$(dirname "$made_textfile_dir")" ]]; do made_textfile_dir=$(dirname "$made_textfile_dir"); done
    mkdir -p "$textfile_dir"
  fi
  echo 'tavik_serial_success 1' >"$textfile_dir/tavik-serial.prom"
  expect_success "dpkg -r" dpkg -r tavik-serial
  expect_equal "after dpkg -r: the export's metrics are gone, its folder kept" "$textfile_dir" \
    "$(find "$textfile_dir" 2>&1)"
  [[ -n "$made_textfile_dir" ]] && rm -r "$made_textfile_dir"
  expect_equal "after dpkg -r: none of its files left" "" "$(for p in $own_paths; do [[ -e "$p" && ! -d "$p" ]] && echo "$p"; done)"
  expect_success "dpkg --purge" dpkg --purge tavik-serial
  expect_equal "after dpkg --purge: nothing left" "" "$(leftovers)"
  expect_equal "after dpkg --purge: systemd's record of its units is gone" "" \
    "$(find /var/lib/systemd/deb-systemd-helper-enabled /var/lib/systemd/deb-systemd-helper-masked \
      -name 'tavik-serial-prometheus.*' 2>/dev/null)"
  expect_equal "after dpkg --purge: dpkg no longer knows it" "" \
    "$(dpkg-query -W -f='${Status}' tavik-serial 2>/dev/null | grep -v 'not-installed')"
fi

finish

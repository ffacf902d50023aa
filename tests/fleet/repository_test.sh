#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The role's repository route on a host of the test fleet
# (tests/fleet/lib.sh): the release's apt repository, made by
# scripts/make-repositories.sh and signed with a throwaway release key, is
# served on 127.0.0.1 (the hosts share the machine's network), and the
# host, whose only apt source is the one the role adds, installs from it,
# upgrades when a newer version is published, refuses a package altered
# after signing and a repository signed by another key, and loses the
# source and the key with the tool; --check changes nothing.
#
#   repository_test.sh WORK DEB_FOLDER COLLECTION
#
# WORK is the fleet check's (its host image is reused); DEB_FOLDER holds
# tavik-serial_*_amd64.deb; COLLECTION is the collection's tarball.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
usage="usage: repository_test.sh WORK DEB_FOLDER COLLECTION"
work=${1:?$usage}
debs=${2:?$usage}
collection=${3:?$usage}

fleet_prerequisites "$fleet_repo/../shared/smbios-dumps"
for tool in apt-ftparchive gpg; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/test-stages/90-fleet.packages)"
done
compgen -G "$debs/tavik-serial_*_amd64.deb" >/dev/null || skip "no tavik-serial_*_amd64.deb in $debs"
mkdir -p "$work"
work=$(cd "$work" && pwd)
debs=$(cd "$debs" && pwd)
scratch=$work/repository
rm -rf "$scratch" && mkdir -p "$scratch"
server=
cleanup() {
  [[ -z "$server" ]] || kill "$server" 2>/dev/null
  local home
  for home in "$scratch"/key-*; do
    GNUPGHOME=$home gpgconf --kill all 2>/dev/null
  done
  fleet_stop "$work"
}
trap cleanup EXIT

fleet_image_ready "$work" || { fail "host image" "mmdebstrap or podman import failed"; finish; exit; }
fleet_stop "$work"

# The release key, and another that is not it.
release_key=$(bash "$fleet_repo/tests/packaging/throwaway_key.sh" "$scratch/key-release") || { fail "the release key"; finish; exit; }
other_key=$(bash "$fleet_repo/tests/packaging/throwaway_key.sh" "$scratch/key-other" \
  "someone else (throwaway test key) <other@tavik-serial.example>") || { fail "the other key"; finish; exit; }

# The release, and a later one. The later one is the same package with a
# higher version, repacked with dpkg-deb: what apt does with a newer
# version is the same whatever it holds, and a second build of the whole
# package would cost minutes for nothing that is checked here.
mkdir -p "$scratch/release" "$scratch/later"
cp "$debs"/tavik-serial_*_amd64.deb "$scratch/release/"
package=$(cd "$scratch/release" && echo tavik-serial_*_amd64.deb)
version=${package#tavik-serial_}
version=${version%_amd64.deb}
later=$version+later1
dpkg-deb --raw-extract "$scratch/release/$package" "$scratch/unpacked" &&
  sed -i "s/^Version: .*/Version: $later/" "$scratch/unpacked/DEBIAN/control" &&
  dpkg-deb --root-owner-group --build "$scratch/unpacked" "$scratch/later/tavik-serial_${later}_amd64.deb" >/dev/null ||
  fail "the later release" "dpkg-deb could not repack $package"
cp "$scratch/release/$package" "$scratch/later/"

# repository NAME RELEASE KEY_HOME KEY: the repositories of RELEASE, signed
# with KEY, served as http://127.0.0.1:PORT/NAME.
served=$scratch/served
mkdir -p "$served"
repository() {
  GNUPGHOME=$2 TAVIK_RELEASE_KEY=$4 bash "$fleet_repo/scripts/make-repositories.sh" "$served/$1" "$3" \
    >"$scratch/$1.log" 2>&1 || fail "the repository $1" "$(cat "$scratch/$1.log")"
}
repository first "$scratch/key-release" "$scratch/release" "$release_key"
repository later "$scratch/key-release" "$scratch/later" "$release_key"
repository foreign "$scratch/key-other" "$scratch/later" "$other_key"
# The later release with its new package altered after signing: one byte,
# the size kept, so that only the hash can tell.
repository altered "$scratch/key-release" "$scratch/later" "$release_key"
altered=$served/altered/apt/pool/main/tavik-serial_${later}_amd64.deb
printf '\377' | dd of="$altered" bs=1 seek=$(($(stat -c %s "$altered") - 100)) conv=notrunc status=none

port=$fleet_first_port
fleet_port_free "$port" || skip "127.0.0.1:$port is in use"
repository_port=$fleet_last_port
fleet_port_free "$repository_port" || skip "127.0.0.1:$repository_port, the repository's port, is in use"
python3 -m http.server --bind 127.0.0.1 --directory "$served" "$repository_port" >"$scratch/http.log" 2>&1 &
server=$!
url=http://127.0.0.1:$repository_port

host=repo-1
fleet_start_host "$work" "$host" "$fleet_repo/../shared/smbios-dumps/asus-rs300-e11-rs4" "$port" ||
  fail "start $host" "podman run failed"
fleet_wait_for "$port" || fail "sshd of $host" "127.0.0.1:$port does not answer"
fleet_wait_for "$repository_port" || fail "the repository's server" "$(cat "$scratch/http.log")"
in_host() {
  podman exec "tavik-fleet-$host" "$@"
}
# The host knows no other source: apt can only reach the release's.
in_host sh -c 'rm -f /etc/apt/sources.list /etc/apt/sources.list.d/*'
rm -rf "$scratch/collections"
expect_success "install the collection's tarball" \
  ansible-galaxy collection install --no-deps --collections-path "$scratch/collections" "$collection"
fleet_write_inventory "$work" "$scratch/collections" "$host" "$port"

# install NAME REPOSITORY: the role's repository route, from
# http://127.0.0.1:PORT/REPOSITORY, trusting the release key; the log is
# $scratch/NAME.log, whose recap is left in $recap (changed failed).
install() {
  local log=$scratch/${1// /-}.log
  ansible-playbook tavik_serial.fleet.install -e tavik_serial_method=repository \
    -e tavik_serial_repository_url="$url/$2" -e tavik_serial_repository_key="$scratch/key-release/public.asc" \
    "${@:3}" >"$log" 2>&1
  recap=$(sed -n 's/^[^ ]* *: ok=[0-9]* *changed=\([0-9]*\) *unreachable=[0-9]* *failed=\([0-9]*\) .*/\1 \2/p' "$log")
}
installed() {
  in_host dpkg-query -W -f '${db:Status-Status} ${Version}' tavik-serial 2>/dev/null || echo not-installed
}

install "install --check" first --check
expect_equal "install --check: a change, no failure, nothing installed" "changed 0 not-installed" \
  "$(sed 's/^[1-9][0-9]* /changed /' <<<"$recap") $(installed)"
install "install from the repository" first
expect_equal "install from the repository: changed, nothing failed" "changed 0" "$(sed 's/^[1-9][0-9]* /changed /' <<<"$recap")"
expect_equal "installed from the repository: the release's version" "installed $version" "$(installed)"
expect_equal "the apt source, in deb822 form, trusting the release key alone" "# Written by the role tavik_serial.fleet.install.
Types: deb
URIs: $url/first/apt
Suites: stable
Components: main
Signed-By: /usr/share/keyrings/tavik-serial-archive-keyring.asc" "$(in_host cat /etc/apt/sources.list.d/tavik-serial.sources)"
expect_equal "the release key, as the role installed it" "$(cat "$scratch/key-release/public.asc")" \
  "$(in_host cat /usr/share/keyrings/tavik-serial-archive-keyring.asc)"
install "install again" first
expect_equal "install again: nothing changed" "0 0" "$recap"

# refused NAME REPOSITORY WORDS: the role fails on REPOSITORY, apt saying
# WORDS, and the host keeps the version it had.
refused() {
  install "$1" "$2"
  if [[ $recap == *" 0" ]]; then
    fail "$1: refused" "the role succeeded; installed: $(installed)"
  else
    expect_success "$1: refused, apt saying '$3'" grep -q -- "$3" "$scratch/${1// /-}.log"
  fi
  expect_equal "$1: the host keeps its version" "installed $version" "$(installed)"
}
refused "a package altered after signing" altered "Hash Sum mismatch"
refused "a repository signed by another key" foreign "NO_PUBKEY ${other_key: -16}"

install "upgrade from the repository" later
expect_equal "upgrade from the repository: changed, nothing failed" "changed 0" "$(sed 's/^[1-9][0-9]* /changed /' <<<"$recap")"
expect_equal "upgraded: the later release's version" "installed $later" "$(installed)"

install "remove the tool and the repository" later -e tavik_serial_state=absent
expect_equal "remove the tool and the repository: changed, nothing failed" "changed 0" "$(sed 's/^[1-9][0-9]* /changed /' <<<"$recap")"
expect_equal "removed: the package, the apt source and its key" "not-installed" \
  "$(in_host dpkg-query -W -f '${db:Status-Status}' tavik-serial 2>/dev/null || echo not-installed
    in_host ls /etc/apt/sources.list.d/tavik-serial.sources /usr/share/keyrings/tavik-serial-archive-keyring.asc 2>/dev/null)"
finish

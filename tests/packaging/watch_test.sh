#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# debian/watch finds the project's releases: uscan, given a copy of it
# whose project address (debian/control's Homepage) is a web server on
# loopback that lists a release tarball the way the project publishes
# them, reports that tarball's version as newer than the one before it,
# and its address. And it checks their signatures: in a copy of the
# package whose debian/upstream/signing-key.asc is a throwaway key's
# (throwaway_key.sh), `uscan --download-current-version`, which fetches
# the upstream tarball of debian/changelog's version, takes the tarball
# signed with that key as the release script signs it
# (scripts/lib/signing.sh), and refuses it unsigned or signed by another
# key.
#
#   bash tests/packaging/watch_test.sh SOURCE_DIR RELEASE_TARBALL
#
# SOURCE_DIR holds debian/watch and debian/control. The server listens on
# 127.0.0.1 only, on a port the system picks, and stops with the script
# (after two minutes at the most).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

usage="usage: watch_test.sh SOURCE_DIR RELEASE_TARBALL"
source_dir=$(realpath "${1:?$usage}")
tarball=$(realpath "${2:?$usage}")
name=$(basename "$tarball")
version=${name#tavik-serial-}
version=${version%.tar.gz}

echo "== debian/watch ($name)"
command -v uscan >/dev/null || skip "uscan (devscripts) is not installed"

work=$(mktemp -d /tmp/tavik-watch-test.XXXXXX)
server=
stop() {
  [[ -n "$server" ]] && kill "$server" 2>/dev/null
  local home
  for home in "$work"/key-*; do
    GNUPGHOME=$home gpgconf --kill all
  done
  rm -rf "$work"
}
trap stop EXIT
mkdir -p "$work/site/releases" && cp "$tarball" "$work/site/releases/"
timeout 120 python3 -c '
import http.server, os, socketserver, sys
os.chdir(sys.argv[1])
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args): pass
with socketserver.TCPServer(("127.0.0.1", 0), Quiet) as site:
    print(site.server_address[1], flush=True)
    site.serve_forever()
' "$work/site" >"$work/port" &
server=$!
for _ in $(seq 50); do [[ -s "$work/port" ]] && break; sleep 0.1; done
port=$(cat "$work/port")
[[ -n "$port" ]] || { fail "a web server on loopback"; finish; exit; }

homepage=$(sed -n 's/^Homepage: *//p' "$source_dir/debian/control")
expect_equal "debian/watch looks under the project's address" yes \
  "$(grep -qF "$homepage" "$source_dir/debian/watch" && echo yes || echo no)"
sed "s|$homepage|http://127.0.0.1:$port/|" "$source_dir/debian/watch" >"$work/watch"
report=$(uscan --no-download --dehs --watchfile "$work/watch" --package tavik-serial \
  --upstream-version 0.0.1 2>&1)
field() { sed -n "s|.*<$1>\(.*\)</$1>.*|\1|p" <<<"$report"; }
expect_equal "uscan finds the release's version" "$version" "$(field upstream-version)"
expect_equal "uscan finds the release tarball" "http://127.0.0.1:$port/releases/$name" "$(field upstream-url)"
expect_equal "uscan calls it newer than an older release" "newer package available" "$(field status)"

echo "== debian/watch checks the tarball's signature"
source "$here/../../scripts/lib/signing.sh"
# The package as uscan reads it, from its own folder: the watch file, the
# changelog, and the release key's public part where the project's is.
package="$work/package"
mkdir -p "$package/debian/upstream"
cp "$work/watch" "$package/debian/watch"
cp "$source_dir/debian/changelog" "$package/debian/"
debian_version=$(dpkg-parsechangelog -l "$package/debian/changelog" -SVersion)
orig="tavik-serial_${debian_version%-*}.orig.tar.gz"
for signer in release other; do
  key=$(bash "$here/throwaway_key.sh" "$work/key-$signer") || { fail "a throwaway $signer key"; finish; exit; }
  declare "key_$signer=$key"
done
cp "$work/key-release/public.asc" "$package/debian/upstream/signing-key.asc"
# SIGNER EXPECTED: the tarball signed by SIGNER (none: no signature beside
# it), and what uscan then does: accept it, or refuse it (a non-zero exit
# status) saying why.
cases=(
  release "accepted"
  none "refused: FAIL Checking OpenPGP signature (no signature file downloaded)"
  other "refused: OpenPGP signature did not verify"
)
while ((${#cases[@]})); do
  signer=${cases[0]} expected=${cases[1]}
  cases=("${cases[@]:2}")
  what="signed by the $signer key"
  [[ "$signer" == none ]] && what=unsigned
  rm -f "$work/site/releases/$name.asc"
  if [[ "$signer" != none ]]; then
    key_name="key_$signer"
    TAVIK_RELEASE_KEY=${!key_name} GNUPGHOME=$work/key-$signer sign_detached "$work/site/releases/$name" ||
      fail "the tarball signed by the $signer key"
  fi
  rm -rf "$work/downloads" && mkdir "$work/downloads"
  output=$(cd "$package" && uscan --download-current-version --destdir "$work/downloads" 2>&1)
  status=$?
  verdict=accepted
  ((status == 0)) || verdict="refused: $(grep -oE 'FAIL Checking OpenPGP signature \([^)]*\)|OpenPGP signature did not verify' <<<"$output" | head -n1)"
  if [[ "$verdict" == "$expected" ]]; then
    pass "$what: uscan $expected"
  else
    fail "$what: uscan $expected" "$output"
  fi
  if ((status == 0)); then
    expect_success "$what: the upstream tarball is the release tarball" cmp "$work/downloads/$orig" "$tarball"
  else
    expect_equal "$what: no upstream tarball is left to build from" "" \
      "$(cd "$work/downloads" && ls ./*.orig.tar.* 2>/dev/null)"
  fi
done

finish

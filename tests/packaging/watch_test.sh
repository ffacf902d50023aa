#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# debian/watch finds the project's releases: uscan, given a copy of it
# whose project address (debian/control's Homepage) is a web server on
# loopback that lists a release tarball the way the project publishes
# them, reports that tarball's version as newer than the one before it,
# and its address.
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

finish

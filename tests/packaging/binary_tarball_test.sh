#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# A static binary tarball (scripts/make-binary-tarballs.sh): its name, its
# members, owners, modes and times, and the unpacked binary run on the
# sample tables in a private mount namespace, where it must give the serial
# number an independent md5sum gives.
#
#   bash tests/packaging/binary_tarball_test.sh TARBALL
#
# The run needs root (mount namespaces) and a machine that executes the
# binary, natively or through qemu user-mode emulation; it is skipped,
# saying why, otherwise.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

tarball=$(realpath "${1:?usage: binary_tarball_test.sh TARBALL}")
tables=$sample_tables
expected_serial=$(sample_machine_serial)
version=$(grep -oE 'project\(tavik-serial VERSION [0-9.]+' "$repo/CMakeLists.txt" | awk '{print $3}')
name=$(basename "$tarball" .tar.gz)
arch=${name#tavik-serial-"$version"-}
arch=${arch%-linux}

echo "== static binary tarball ($tarball)"
case "$arch" in
  x86_64) machine="x86-64" ;;
  aarch64) machine="ARM aarch64" ;;
  *) fail "file name is tavik-serial-$version-ARCH-linux.tar.gz" "$name"; finish; exit ;;
esac
pass "file name is tavik-serial-$version-$arch-linux.tar.gz"
if is_reproducible_gzip "$tarball"; then pass "gzip header holds no name and no time"; else fail "gzip header holds no name and no time"; fi

listing=$(tar --numeric-owner -tvzf "$tarball" | awk '{print $1, $2, $6}')
prefix="$name"
expected="drwxr-xr-x 0/0 $prefix/
drwxr-xr-x 0/0 $prefix/bin/
-rwxr-xr-x 0/0 $prefix/bin/tavik-serial
drwxr-xr-x 0/0 $prefix/share/
drwxr-xr-x 0/0 $prefix/share/bash-completion/
drwxr-xr-x 0/0 $prefix/share/bash-completion/completions/
-rw-r--r-- 0/0 $prefix/share/bash-completion/completions/tavik-serial
drwxr-xr-x 0/0 $prefix/share/doc/
drwxr-xr-x 0/0 $prefix/share/doc/tavik-serial/
-rw-r--r-- 0/0 $prefix/share/doc/tavik-serial/copyright
-rw-r--r-- 0/0 $prefix/share/doc/tavik-serial/tavik-serial.spdx.json
-rw-r--r-- 0/0 $prefix/share/doc/tavik-serial/troubleshooting.md
drwxr-xr-x 0/0 $prefix/share/fish/
drwxr-xr-x 0/0 $prefix/share/fish/vendor_completions.d/
-rw-r--r-- 0/0 $prefix/share/fish/vendor_completions.d/tavik-serial.fish
drwxr-xr-x 0/0 $prefix/share/licenses/
drwxr-xr-x 0/0 $prefix/share/licenses/tavik-serial/
-rw-r--r-- 0/0 $prefix/share/licenses/tavik-serial/Apache-2.0
-rw-r--r-- 0/0 $prefix/share/licenses/tavik-serial/GPL-2
-rw-r--r-- 0/0 $prefix/share/licenses/tavik-serial/GPL-3
-rw-r--r-- 0/0 $prefix/share/licenses/tavik-serial/LGPL-2.1
-rw-r--r-- 0/0 $prefix/share/licenses/tavik-serial/LGPL-3
drwxr-xr-x 0/0 $prefix/share/man/
drwxr-xr-x 0/0 $prefix/share/man/man1/
-rw-r--r-- 0/0 $prefix/share/man/man1/tavik-serial.1.gz
drwxr-xr-x 0/0 $prefix/share/zsh/
drwxr-xr-x 0/0 $prefix/share/zsh/site-functions/
-rw-r--r-- 0/0 $prefix/share/zsh/site-functions/_tavik-serial"
expect_equal "members in name order, owned by root, with fixed modes" "$expected" "$listing"
expect_equal "every member has one time stamp" 1 \
  "$(tar --full-time -tvzf "$tarball" | awk '{print $4, $5}' | sort -u | wc -l)"

unpacked=$(mktemp -d /tmp/tavik-binary-tarball-test.XXXXXX)
chmod 755 "$unpacked"
trap 'rm -rf "$unpacked"' EXIT
tar -xzf "$tarball" -C "$unpacked"
root="$unpacked/$prefix"
binary="$root/bin/tavik-serial"
if file "$binary" | grep -q "$machine.*static-pie linked.*, stripped"; then
  pass "binary is a stripped static PIE for $machine"
else
  fail "binary is a stripped static PIE for $machine" "$(file "$binary")"
fi
if cmp -s "$repo/LICENSE" "$root/share/licenses/tavik-serial/Apache-2.0"; then
  pass "the project's licence text"
else
  fail "the project's licence text"
fi
expect_equal "the zsh completion is the project's" "" "$(cmp "$repo/completion/_tavik-serial" "$root/share/zsh/site-functions/_tavik-serial" 2>&1)"
if grep -qE '"spdxVersion" *: *"SPDX-2.3"' "$root/share/doc/tavik-serial/tavik-serial.spdx.json"; then
  pass "the bill of materials is an SPDX document"
else
  fail "the bill of materials is an SPDX document"
fi

emulator=()
if ! "$binary" -V >/dev/null 2>&1; then
  emulator=("$(command -v "qemu-$arch-static" || command -v "qemu-$arch" || echo none)")
fi
if ((EUID != 0)); then
  skip_part "run in the sandbox: needs root"
elif ! "${emulator[@]}" "$binary" -V >/dev/null 2>&1; then
  skip_part "run in the sandbox: this machine cannot run a $arch binary"
else
  if [[ "$("${emulator[@]}" "$binary" -V)" =~ ^tavik-serial\ $version\ [0-9a-f]{40}$ ]]; then
    pass "-V names the version and a commit"
  else
    fail "-V names the version and a commit" "$("${emulator[@]}" "$binary" -V 2>&1)"
  fi
  expect_equal "unpacked binary, run on the sandbox's tables, gives the serial number" \
    "$expected_serial"$'\n'"exit status 0" "$(run_with_tables root "$tables" "${emulator[@]}" "$binary")"
fi
finish

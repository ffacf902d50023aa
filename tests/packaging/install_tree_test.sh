#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# What `cmake --install` puts where: with DESTDIR and a prefix, and with a
# prefix alone; the files' modes and contents; no capability unless asked.
#
#   bash tests/packaging/install_tree_test.sh BUILD_DIR
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

build=${1:?usage: install_tree_test.sh BUILD_DIR}
work=$(mktemp -d /tmp/tavik-install-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A plain install of the release preset, which asks for the Prometheus
# export: the Debian changelog and lintian overrides stay out. The preset
# keeps the default prefix, /usr/local, under which zsh reads its
# completions from site-functions on every distribution (Debian's zsh
# reads vendor-completions only under /usr).
expected_tree="bin/
bin/tavik-serial 755
lib/
lib/systemd/
lib/systemd/system/
lib/systemd/system/tavik-serial-prometheus.service 644
lib/systemd/system/tavik-serial-prometheus.timer 644
libexec/
libexec/tavik-serial/
libexec/tavik-serial/prometheus-textfile 755
share/
share/bash-completion/
share/bash-completion/completions/
share/bash-completion/completions/tavik-serial 644
share/doc/
share/doc/tavik-serial/
share/doc/tavik-serial/copyright 644
share/doc/tavik-serial/tavik-serial.spdx.json 644
share/doc/tavik-serial/troubleshooting.md 644
share/fish/
share/fish/vendor_completions.d/
share/fish/vendor_completions.d/tavik-serial.fish 644
share/man/
share/man/man1/
share/man/man1/tavik-serial.1.gz 644
share/tavik-serial/
share/tavik-serial/prometheus/
share/tavik-serial/prometheus/tavik-serial.rules.yml 644
share/zsh/
share/zsh/site-functions/
share/zsh/site-functions/_tavik-serial 644"

# Lists the tree under $1: directories with a trailing "/", files with
# their mode.
tree_of() {
  (cd "$1" && find . -mindepth 1 \( -type d -printf '%P/\n' \) -o \( -printf '%P %m\n' \) | LC_ALL=C sort)
}

# check_installed_tree LABEL ROOT: the files under ROOT, one install's prefix.
check_installed_tree() {
  local label=$1 root=$2
  expect_equal "$label: installed files and modes" "$expected_tree" "$(tree_of "$root")"
  expect_equal "$label: installed binary is the built one" \
    "$("$build/src/tavik-serial" -V)" "$("$root/bin/tavik-serial" -V 2>&1)"
  if cmp -s "$repo/completion/tavik-serial" "$root/share/bash-completion/completions/tavik-serial"; then
    pass "$label: completion installed unchanged"
  else
    fail "$label: completion installed unchanged"
  fi
  local source installed
  for source in _tavik-serial:zsh/site-functions tavik-serial.fish:fish/vendor_completions.d; do
    installed="$root/share/${source#*:}/${source%%:*}"
    if cmp -s "$repo/completion/${source%%:*}" "$installed"; then
      pass "$label: ${source%%:*} installed unchanged"
    else
      fail "$label: ${source%%:*} installed unchanged"
    fi
  done
  if cmp -s "$repo/docs/troubleshooting.md" "$root/share/doc/tavik-serial/troubleshooting.md"; then
    pass "$label: troubleshooting guide installed unchanged"
  else
    fail "$label: troubleshooting guide installed unchanged"
  fi
  local man="$root/share/man/man1/tavik-serial.1.gz"
  if [[ -f "$man" ]] && gzip -dc "$man" | cmp -s - "$repo/man/tavik-serial.1"; then
    pass "$label: man page decompresses to the source page"
  else
    fail "$label: man page decompresses to the source page"
  fi
  if [[ -f "$man" ]] && is_reproducible_gzip "$man"; then
    pass "$label: man page compressed with gzip -9n"
  else
    fail "$label: man page compressed with gzip -9n" "$(od -An -tx1 -N10 "$man" 2>&1)"
  fi
  expect_equal "$label: no file capability without TAVIK_INSTALL_SETCAP" "" \
    "$(getcap "$root/bin/tavik-serial" 2>&1)"
}

echo "== install tree ($build)"
expect_equal "build configured without TAVIK_INSTALL_SETCAP" "TAVIK_INSTALL_SETCAP:BOOL=OFF" \
  "$(grep '^TAVIK_INSTALL_SETCAP:' "$build/CMakeCache.txt")"
expect_equal "build configured for the default prefix" "CMAKE_INSTALL_PREFIX:PATH=/usr/local" \
  "$(grep '^CMAKE_INSTALL_PREFIX:' "$build/CMakeCache.txt")"

if output=$(DESTDIR="$work/staged" cmake --install "$build" --prefix /usr 2>&1); then
  pass "install with DESTDIR and prefix /usr"
  check_installed_tree "DESTDIR + /usr" "$work/staged/usr"
  expect_equal "DESTDIR install writes nothing beside the prefix" "usr/" "$(cd "$work/staged" && find . -mindepth 1 -maxdepth 1 -printf '%P/\n')"
else
  fail "install with DESTDIR and prefix /usr" "$output"
fi

if output=$(cmake --install "$build" --prefix "$work/opt/tavik" 2>&1); then
  pass "install with a prefix alone"
  check_installed_tree "prefix alone" "$work/opt/tavik"
else
  fail "install with a prefix alone" "$output"
fi

finish

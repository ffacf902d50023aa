#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The zsh and fish completions, each asked of the shell itself: they offer
# every option of the built binary's usage text and the bare word "help",
# narrow them by the word being typed, offer nothing after a help request,
# -V or "--", and are found by each shell under the names and in the
# folders they are installed to.
#
#   bash tests/packaging/shell_completion_test.sh BINARY
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

binary=${1:?usage: shell_completion_test.sh BINARY}
binary_dir=$(cd "$(dirname "$binary")" && pwd)
tree=$(mktemp -d /tmp/tavik-shell-completion-test.XXXXXX)
trap 'rm -rf "$tree"' EXIT
# The installed layout (see install_tree_test.sh), with an empty home.
zsh_folder="$tree/share/zsh/vendor-completions"
fish_folder="$tree/share/fish/vendor_completions.d"
mkdir -p "$zsh_folder" "$fish_folder" "$tree/home"
cp "$repo/completion/_tavik-serial" "$zsh_folder/"
cp "$repo/completion/tavik-serial.fish" "$fish_folder/"

all_words=$( (usage_options "$binary"; echo help) | LC_ALL=C sort)
options=$(usage_options "$binary" | LC_ALL=C sort)
long_options=$(grep -- '^--' <<<"$options")

# zsh_offers LINE / fish_offers LINE: what the shell offers for the last
# word of LINE, sorted, one per line.
zsh_offers() {
  HOME="$tree/home" timeout 30 zsh -f "$here/zsh_complete.zsh" "$zsh_folder" "$1" 2>&1
}
# fish loads a command's completions on first use, once it finds the
# command on PATH, from its own folders and those that XDG_DATA_DIRS names.
# Here XDG_DATA_DIRS is unset, as at a login, the tree stands at
# /usr/local, where the static tarball is unpacked, and the command of
# docs/packaging-rpm.md that gives fish the completion has run, in a
# private mount namespace whose /etc/fish/completions is its own.
fish_recipe=$(sed -n 's/^sudo \(ln -s .*tavik-serial\.fish .*\)$/\1/p' "$repo/docs/packaging-rpm.md")
fish_offers() {
  unshare --mount --propagation private -- bash -c '
    tree=$1 recipe=$2
    shift 2
    mount --bind "$tree" /usr/local && mount -t tmpfs -o mode=0755 tavik-fish /etc/fish/completions &&
      eval "$recipe" || exit 125
    exec "$@"
  ' bash "$tree" "$fish_recipe" env -u XDG_DATA_DIRS HOME="$tree/home" XDG_CONFIG_HOME="$tree/home/.config" \
    PATH="$binary_dir:$PATH" timeout 30 fish -c 'complete -C $argv[1]' "$1" 2>&1 | cut -f1 | LC_ALL=C sort
}

for shell in zsh fish; do
  echo "== $shell completion"
  if ! command -v "$shell" >/dev/null; then
    fail "$shell completion" "$shell is not installed (Debian package $shell)"
    continue
  fi
  if [[ $shell == fish ]] && ((EUID != 0)); then
    skip_part "fish: needs root, to stand the tree at /usr/local in a private mount namespace"
    continue
  fi
  if [[ $shell == fish && -z "$fish_recipe" ]]; then
    fail "fish: docs/packaging-rpm.md shows the command that gives fish the completion"
    continue
  fi
  offers=${shell}_offers
  # fish offers options only once a word starts with "-", as for every
  # command; the bare word comes with the empty word.
  if [[ $shell == zsh ]]; then
    expect_equal "$shell: empty word offers every option and help" "$all_words" "$($offers "tavik-serial ")"
  else
    expect_equal "$shell: empty word offers help" "help" "$($offers "tavik-serial ")"
  fi
  expect_equal "$shell: '-' offers every option" "$options" "$($offers "tavik-serial -")"
  expect_equal "$shell: after other options every option is still offered" "$options" \
    "$($offers "tavik-serial -v --uuid -")"
  expect_equal "$shell: '--' offers the long options" "$long_options" "$($offers "tavik-serial --")"
  expect_equal "$shell: '--ver' offers --verbose and --version" "$(printf '%s\n' --verbose --version)" \
    "$($offers "tavik-serial --ver")"
  expect_equal "$shell: 'h' offers help" "help" "$($offers "tavik-serial h")"
  expect_equal "$shell: '-x' offers nothing" "" "$($offers "tavik-serial -x")"
  for stop in --help help -- -V; do
    expect_equal "$shell: nothing after '$stop'" "" "$($offers "tavik-serial $stop -")"
    expect_equal "$shell: nothing after '$stop' and another word" "" "$($offers "tavik-serial -v $stop ")"
  done
done

finish

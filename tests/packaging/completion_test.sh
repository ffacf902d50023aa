#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The bash completion offers every option of the built binary's usage text
# and the bare word "help", narrows them by the word being typed, offers
# nothing after a help request, "--" or the version option, and is
# found by bash-completion's loader under the name it is installed as.
#
#   bash tests/packaging/completion_test.sh BINARY
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"

binary=${1:?usage: completion_test.sh BINARY}
script="$repo/completion/tavik-serial"
loader=/usr/share/bash-completion/bash_completion

# complete_words SETUP WORD...: in a fresh bash that ran SETUP, completes
# the last WORD of the command line "tavik-serial WORD..." through whatever
# function is registered for tavik-serial; prints the offers sorted, one
# per line.
complete_words() {
  local setup=$1
  shift
  local words
  words=$(printf '%q ' tavik-serial "$@")
  bash --norc --noprofile -c "
    $setup
    registered=\$(complete -p tavik-serial 2>/dev/null) || { echo 'no completion registered'; exit 1; }
    function=\$(sed -E 's/.* -F ([^ ]+) .*/\1/' <<<\"\$registered\")
    COMP_WORDS=($words)
    COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
    COMP_LINE=\"\${COMP_WORDS[*]}\"
    COMP_POINT=\${#COMP_LINE}
    \"\$function\" tavik-serial \"\${COMP_WORDS[COMP_CWORD]}\" \"\${COMP_WORDS[COMP_CWORD-1]}\"
    printf '%s\n' \"\${COMPREPLY[@]}\"
  " 2>&1 | LC_ALL=C sort
}

echo "== bash completion ($script)"
all_words=$( (usage_options "$binary"; echo help) | LC_ALL=C sort)
expect_equal "usage text lists the expected options" \
  "$(printf '%s\n' -v --verbose -u --uuid -r --report -c --cpus -V --version --help help | LC_ALL=C sort)" \
  "$all_words"

direct="source $(printf '%q' "$script")"
expect_equal "empty word offers every option and help" "$all_words" "$(complete_words "$direct" "")"
expect_equal "after other options every option is still offered" "$all_words" "$(complete_words "$direct" -v -u "")"
expect_equal "'--' offers the long options" \
  "$(grep -- '^--' <<<"$all_words")" "$(complete_words "$direct" --)"
expect_equal "'--ver' offers --verbose and --version" "$(printf '%s\n' --verbose --version)" \
  "$(complete_words "$direct" --ver)"
expect_equal "'-V' offers itself" "-V" "$(complete_words "$direct" -V)"
expect_equal "'h' offers help" "help" "$(complete_words "$direct" h)"
expect_equal "'-x' offers nothing" "" "$(complete_words "$direct" -x)"
# After a help request, the end of the options or the version option,
# nothing else is useful.
for final in --help help -- -V --version; do
  expect_equal "after '$final' nothing is offered" "" "$(complete_words "$direct" "$final" "")"
  expect_equal "after -v '$final' nothing is offered, even for '-'" "" "$(complete_words "$direct" -v "$final" -)"
done

# bash-completion loads a command's completion on first use from
# <dir>/bash-completion/completions/<command>, <dir> taken from
# XDG_DATA_DIRS: an install tree under a prefix serves as such a dir.
if [[ -r "$loader" ]]; then
  tree=$(mktemp -d /tmp/tavik-completion-test.XXXXXX)
  trap 'rm -rf "$tree"' EXIT
  mkdir -p "$tree/share/bash-completion/completions"
  cp "$script" "$tree/share/bash-completion/completions/tavik-serial"
  lazy="export XDG_DATA_DIRS=$(printf '%q' "$tree/share"); source $loader; __load_completion tavik-serial"
  expect_equal "bash-completion's loader finds it by the installed name" "$all_words" "$(complete_words "$lazy" "")"
else
  fail "bash-completion's loader finds it by the installed name" "$loader missing (package bash-completion)"
fi

finish

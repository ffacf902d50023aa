#!/usr/bin/env zsh
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Prints, one per line, the words zsh's completion system offers for the
# last word of COMMAND_LINE, with FOLDER first in fpath (where
# _tavik-serial is found as an installed completion function would be).
#
#   zsh -f zsh_complete.zsh FOLDER COMMAND_LINE
#
# Completion runs only inside the line editor of an interactive shell, so
# one is started on a pseudo-terminal: it types the line and a Tab there.
# compadd, through which every completion function hands over its matches,
# is wrapped to print the matches it is given for the word being completed.
zmodload zsh/zpty || exit 2
folder=$1 line=$2

zpty -b completer zsh -f -i
zpty -w completer "PS1='' RPS1=''; fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w completer 'compadd() {
  if (( ${@[(I)-(O|A|D)]} )); then builtin compadd "$@"; return; fi
  local -a offered
  builtin compadd -O offered "$@"
  (( $#offered )) && print -rl -- "" "OFFERED:"${^offered}
  builtin compadd "$@"
}'
zpty -w completer "zstyle ':completion:*' menu no; print SET-UP''-DONE"
zpty -r -m completer output '*SET-UP-DONE*' || exit 2
zpty -n -w completer "$line"$'\t'
# Ctrl-U clears the line the Tab may have changed; the marker ends the read.
zpty -w completer $'\C-u'"print COMPLETION''-DONE"
zpty -r -m completer output '*COMPLETION-DONE*' || exit 2
zpty -d completer
print -r -- "$output" | grep -ao 'OFFERED:[^[:cntrl:]]*' | sed 's/^OFFERED://' | LC_ALL=C sort -u

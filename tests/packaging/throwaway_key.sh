#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Makes a release key for one test run, shaped as the project's own: a
# primary key that only certifies, and a subkey that signs. It lives in a
# new GnuPG home and is thrown away with it; no secret is ever committed.
#
#   bash tests/packaging/throwaway_key.sh GNUPG_HOME [USER_ID]
#
# Prints the signing subkey's fingerprint, which TAVIK_RELEASE_KEY takes,
# with GNUPGHOME=GNUPG_HOME. GNUPG_HOME/public.asc is the public key. gpg
# leaves an agent running for the home: the caller ends it with
# `GNUPGHOME=GNUPG_HOME gpgconf --kill all` before removing the folder.
set -euo pipefail
home=${1:?usage: throwaway_key.sh GNUPG_HOME [USER_ID]}
user_id=${2:-tavik-serial releases (throwaway test key) <releases@tavik-serial.example>}
mkdir -p "$home" && chmod 700 "$home"
export GNUPGHOME=$home
# No passphrase: nothing would type it.
gpg=(gpg --batch --quiet --pinentry-mode loopback --passphrase '')
"${gpg[@]}" --quick-generate-key "$user_id" rsa3072 cert never
primary=$(gpg --batch --with-colons --list-keys "$user_id" | awk -F: '$1 == "fpr" { print $10; exit }')
"${gpg[@]}" --quick-add-key "$primary" rsa3072 sign never
gpg --batch --armor --export "$primary" >"$home/public.asc"
gpg --batch --with-colons --list-keys "$primary" | awk -F: '$1 == "sub" { sub_key = 1 } sub_key && $1 == "fpr" { print $10; exit }'

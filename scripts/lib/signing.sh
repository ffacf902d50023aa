# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Signing with the release key, for the scripts that sign release files and
# repositories. Sourced, not run.
#
# The key is the one TAVIK_RELEASE_KEY names (a fingerprint, of the signing
# subkey or of a primary key that may sign), in GnuPG's home (GNUPGHOME,
# else ~/.gnupg). docs/releasing.md says how a release is signed with the
# project's offline key; the checks make a throwaway one
# (tests/packaging/throwaway_key.sh).

# require_release_key: fails, saying why, unless the release key is named
# and can sign here. Signing is never skipped: a release without a
# signature would look to every user like one that lost it.
require_release_key() {
  if [[ -z "${TAVIK_RELEASE_KEY:-}" ]]; then
    echo "no release key: set TAVIK_RELEASE_KEY to the fingerprint of the signing key (docs/releasing.md)" >&2
    return 1
  fi
  if ! gpg --batch --list-secret-keys "$TAVIK_RELEASE_KEY" >/dev/null 2>&1; then
    echo "the release key $TAVIK_RELEASE_KEY has no secret part in ${GNUPGHOME:-~/.gnupg} (docs/releasing.md)" >&2
    return 1
  fi
}

# The key exactly as named: the trailing ! keeps gpg from choosing another
# subkey of the same primary key.
release_signer() {
  printf '%s!' "$TAVIK_RELEASE_KEY"
}

# sign_detached FILE: writes FILE.asc, an ASCII-armoured detached signature.
sign_detached() {
  require_release_key || return 1
  gpg --batch --yes --armor --local-user "$(release_signer)" --detach-sign --output "$1.asc" "$1"
}

# sign_inline FILE OUTPUT: writes OUTPUT, FILE with its signature around it
# (the form of apt's InRelease).
sign_inline() {
  require_release_key || return 1
  gpg --batch --yes --armor --local-user "$(release_signer)" --clearsign --output "$2" "$1"
}

# sign_rpms RPM...: signs each RPM in place with rpmsign, rpm's own tool,
# which writes the signature into the package's signature header: its
# bytes change, its payload and header do not. rpm verifies it (`rpm -K`)
# once the public key is imported. Debian's rpm calls gpg2 by default,
# which Debian 12 names gpg.
sign_rpms() {
  require_release_key || return 1
  rpmsign --addsign --define "__gpg $(command -v gpg)" --define "_gpg_name $(release_signer)" "$@" </dev/null
}

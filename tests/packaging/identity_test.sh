#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The project's identity (version, home page, maintainers, release key's
# fingerprint) is written once, in the top CMakeLists.txt. Each tool that
# needs a literal copy of its own (dpkg, rpm, man, ansible-galaxy) has one;
# each copy must equal that one source, and the source must fill every
# part. A configured build's copy, which the image labels read, is held to
# it too. The release key's public part (debian/upstream/signing-key.asc)
# is the key that fingerprint names, shaped as docs/releasing.md says, and
# holds no secret; every fingerprint the README and the documents show is
# that one.
#
#   bash tests/packaging/identity_test.sh REPO [BUILD_DIR]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
repo=${1:?usage: identity_test.sh REPO [BUILD_DIR]}
build=${2:-}
source "$repo/scripts/lib/identity.sh"

version=$(project_identity "$repo" version)
homepage=$(project_identity "$repo" homepage)
maintainer=$(project_identity "$repo" maintainer)
release_key=$(project_identity "$repo" release-key)

echo "== the project's identity ($repo/CMakeLists.txt)"
for part in version homepage maintainer release_key; do
  if [[ -n "${!part}" ]]; then pass "the $part is written: ${!part}"; else fail "the $part is written"; fi
done

# first_line PATTERN FILE: the first line of FILE that matches PATTERN.
first_line() { grep -m1 -E "$1" "$2"; }
# field NAME FILE: the value of the first "NAME: value" line of FILE.
field() { first_line "^$1: *" "$2" | sed -E "s/^$1: *//"; }

spec="$repo/tavik-serial.spec"
expect_equal "RPM recipe: Version" "$version" "$(field Version "$spec")"
expect_equal "RPM recipe: URL" "$homepage" "$(field URL "$spec")"
expect_equal "RPM recipe: Source0 on the home page" "${homepage}releases/%{name}-%{version}.tar.gz" "$(field Source0 "$spec")"
expect_equal "RPM recipe: latest changelog entry, by the maintainers, of this version" \
  "$maintainer - $version-1" "$(first_line '^\* ' "$spec" | sed -E 's/^\* [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{4} //')"

debian="$repo/debian"
expect_equal "Debian changelog: latest entry of this upstream version" "tavik-serial ($version-" \
  "$(head -n1 "$debian/changelog" | grep -oE '^tavik-serial \([^-]*-')"
expect_equal "Debian changelog: latest entry by the maintainers" "$maintainer" \
  "$(first_line '^ -- ' "$debian/changelog" | sed -E 's/^ -- (.*>)  .*/\1/')"
expect_equal "Debian control: Maintainer" "$maintainer" "$(field Maintainer "$debian/control")"
expect_equal "Debian control: Homepage" "$homepage" "$(field Homepage "$debian/control")"
expect_equal "Debian copyright: Upstream-Contact" "$maintainer" "$(field Upstream-Contact "$debian/copyright")"
expect_equal "Debian copyright: Source" "$homepage" "$(field Source "$debian/copyright")"
expect_equal "static PIE's copyright: Upstream-Contact" "$maintainer" \
  "$(field Upstream-Contact "$repo/packaging/static-pie.copyright")"
expect_equal "Debian upstream metadata: Bug-Submit, the maintainers' address" "mailto:$(sed -E 's/.*<(.*)>/\1/' <<<"$maintainer")" \
  "$(field Bug-Submit "$debian/upstream/metadata")"
expect_equal "Debian upstream metadata: Documentation" "$homepage" "$(field Documentation "$debian/upstream/metadata")"
expect_equal "Debian watch file: the home page's releases" "${homepage}releases/" \
  "$(first_line '^(opts=[^ ]+ )?https?://' "$debian/watch" | grep -oE 'https?://[^ ]+')"

expect_equal "man page: the version in its title line" "\"tavik-serial $version\"" \
  "$(first_line '^\.TH ' "$repo/man/tavik-serial.1" | grep -oE '"tavik-serial [^"]*"')"
galaxy="$repo/ansible_collections/tavik_serial/fleet/galaxy.yml"
expect_equal "Ansible collection: version" "$version" "$(field version "$galaxy")"
expect_equal "Ansible collection: homepage" "$homepage" "$(field homepage "$galaxy")"
expect_equal "Ansible collection: repository" "$homepage" "$(field repository "$galaxy")"

key_file="$debian/upstream/signing-key.asc"
if command -v gpg >/dev/null; then
  # gpg in a home of its own: reading a key file writes nothing, but gpg
  # makes its home where none is.
  gpg_home=$(mktemp -d)
  keys=$(GNUPGHOME=$gpg_home gpg --batch --with-colons --show-keys "$key_file" 2>/dev/null)
  packets=$(GNUPGHOME=$gpg_home gpg --batch --list-packets "$key_file" 2>/dev/null)
  rm -rf "$gpg_home"
  # The record types, each with its key's own capabilities, and the primary
  # key's fingerprint (the first fpr record).
  expect_equal "release key: one primary key that only certifies, one subkey that only signs" "pub c
sub s" "$(awk -F: '$1 == "pub" || $1 == "sub" { print $1, $12 }' <<<"$keys" | sed -E 's/ ([a-z]*)[A-Z]*$/ \1/')"
  expect_equal "release key: its primary key's fingerprint" "$release_key" \
    "$(awk -F: '$1 == "fpr" { print $10; exit }' <<<"$keys")"
  expect_equal "release key: no secret key packet" "" "$(grep -E '^:secret' <<<"$packets")"
else
  skip_part "the release key's public part: gpg is not installed"
fi
expect_equal "README: shows the release key's fingerprint" yes \
  "$(grep -qF "$release_key" "$repo/README.md" && echo yes || echo no)"
# Forty hexadecimal digits in capitals, as gpg prints a fingerprint.
expect_equal "README and docs: every fingerprint shown is the release key's" "" \
  "$(cd "$repo" && grep -oHE '\b[0-9A-F]{40}\b' README.md docs/*.md | grep -vF ":$release_key" | sort -u)"

if [[ -n "$build" ]]; then
  expect_equal "the build's home page, which the image labels read" "$homepage" \
    "$(sed -n 's/^TAVIK_HOMEPAGE:[A-Z]*=//p' "$build/CMakeCache.txt")"
fi
finish

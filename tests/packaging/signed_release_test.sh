#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# A release finished by scripts/sign-release.sh, as docs/releasing.md says,
# with a throwaway key shaped as the project's (throwaway_key.sh):
# - without a key that can sign, it fails, saying why, and leaves no
#   SHA256SUMS and no changed package behind;
# - a user's check, exactly as the README writes it (gpgv, and sq where it
#   is installed, then sha256sum), passes on each artefact downloaded
#   alone, and fails on a changed byte in the artefact and in SHA256SUMS;
# - rpm -K passes on every signed RPM once the key is imported into a
#   scratch rpm database, and fails without it and on a changed byte;
# - beside every artefact, listed in SHA256SUMS, lies its bill of
#   materials: an SPDX 2.3 document that describes that artefact by name
#   and names what it declares or carries.
#
#   bash tests/packaging/signed_release_test.sh WORK_DIR ARTEFACT_DIR...
#
# WORK_DIR is emptied and filled; each ARTEFACT_DIR gives its release
# artefacts (the RPM folder, the Debian packages' folders).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"
source "$repo/scripts/lib/release-artefacts.sh"

work=${1:?usage: signed_release_test.sh WORK_DIR ARTEFACT_DIR...}
shift
rm -rf "$work"
assemble_release "$work/release" "$@" || exit 1
work=$(cd "$work" && pwd)
keys="$work/key"
stop() {
  [[ -d "$keys" ]] && GNUPGHOME=$keys gpgconf --kill all
  [[ -d "$keys-other" ]] && GNUPGHOME=$keys-other gpgconf --kill all
}
trap stop EXIT
mapfile -t artefacts < <(release_artefacts "$work/release")

# expect_refusal NAME MESSAGE COMMAND...: COMMAND fails and says MESSAGE.
expect_refusal() {
  local name=$1 message=$2 output
  shift 2
  if output=$("$@" 2>&1); then
    fail "$name" "it succeeded:" "$output"
  elif [[ "$output" != *"$message"* ]]; then
    fail "$name" "it failed, but without saying: $message" "$output"
  else
    pass "$name"
  fi
}

# flip_byte FILE: changes one byte in the middle of FILE.
flip_byte() {
  python3 -c 'import sys
p = sys.argv[1]; data = bytearray(open(p, "rb").read()); data[len(data) // 2] ^= 0x20
open(p, "wb").write(data)' "$1"
}

echo "== a release without its key ($work)"
sub_key=$(bash "$here/throwaway_key.sh" "$keys") || { fail "a throwaway release key"; finish; exit; }
mkdir -p "$work/empty-home" && chmod 700 "$work/empty-home"
# WHAT ENVIRONMENT MESSAGE: no key named, and a key named that the home
# does not hold.
refusals=(
  "no key named" "-u TAVIK_RELEASE_KEY" "no release key: set TAVIK_RELEASE_KEY"
  "a key that is not in GNUPGHOME" "TAVIK_RELEASE_KEY=$sub_key GNUPGHOME=$work/empty-home" "has no secret part"
)
while ((${#refusals[@]})); do
  what=${refusals[0]} environment=${refusals[1]} message=${refusals[2]}
  refusals=("${refusals[@]:3}")
  copy="$work/refused"
  rm -rf "$copy" && cp -a "$work/release" "$copy"
  # What the make- scripts leave: an unsigned SHA256SUMS.
  bash "$repo/scripts/write-checksums.sh" "$copy" >/dev/null
  # shellcheck disable=SC2086 # the environment's words are separate
  expect_refusal "$what: sign-release.sh fails, saying why" "$message" \
    env $environment bash "$repo/scripts/sign-release.sh" "$copy"
  left=$(cd "$copy" && ls SHA256SUMS* ./*.asc 2>/dev/null)
  expect_equal "$what: no SHA256SUMS or signature is left" "" "$left"
  changed=$(diff -rq "$work/release" "$copy" | grep -v '^Only in' || true)
  expect_equal "$what: no artefact is changed" "" "$changed"
done
rm -rf "$work/refused"

echo "== the release, signed by $sub_key"
release="$work/signed"
cp -a "$work/release" "$release"
expect_success "sign-release.sh" env TAVIK_RELEASE_KEY="$sub_key" GNUPGHOME="$keys" \
  bash "$repo/scripts/sign-release.sh" "$release"

# The user's own commands, in a home of their own: the README's block
# that holds PATTERN, without the line that downloads the key from the
# project's address (the throwaway key is put where it would land).
readme_block() {
  awk -v pattern="$1" '
    /^```sh$/ { block = ""; inside = 1; next }
    /^```$/ && inside { inside = 0; if (index(block, pattern)) printf "%s", block; next }
    inside { block = block $0 "\n" }' "$repo/README.md" | grep -v '^curl '
}
verifiers=(gpgv)
if command -v sq >/dev/null; then
  verifiers+=(sq)
else
  skip_part "the README's sq verify: sq is not installed"
fi
user_home="$work/user"
# verify_download FOLDER VERIFIER: the README's commands with VERIFIER, in
# FOLDER; prints their output, returns their status.
verify_download() {
  local block
  block=$(readme_block "$2 ")
  [[ -n "$block" ]] || { echo "the README shows no $2 command"; return 1; }
  (cd "$1" && HOME=$user_home GNUPGHOME=$user_home/.gnupg bash -euo pipefail -c "$block" 2>&1)
}
download="$work/download"
for artefact in "${artefacts[@]}"; do
  for verifier in "${verifiers[@]}"; do
    for fault in none artefact SHA256SUMS; do
      rm -rf "$download" "$user_home" && mkdir -p "$download" && mkdir -m 700 -p "$user_home/.gnupg"
      cp "$release/$artefact" "$release/SHA256SUMS" "$release/SHA256SUMS.asc" "$download/"
      cp "$keys/public.asc" "$download/signing-key.asc"
      case $fault in
        artefact) flip_byte "$download/$artefact" ;;
        SHA256SUMS) flip_byte "$download/SHA256SUMS" ;;
      esac
      if output=$(verify_download "$download" "$verifier"); then status=0; else status=$?; fi
      if [[ "$fault" == none ]]; then
        expect_equal "$artefact, with $verifier: the README's check passes" "0 $artefact: OK" \
          "$status $(tail -n1 <<<"$output")"
        ((status == 0)) || echo "$output" | sed 's/^/       /'
      elif ((status == 0)); then
        fail "$artefact, with $verifier: a changed byte in $fault fails the README's check" "$output"
      else
        pass "$artefact, with $verifier: a changed byte in $fault fails the README's check"
      fi
    done
  done
done
tarball=$(cd "$release" && ls tavik-serial-[0-9]*.tar.gz | grep -v -- '-linux\.tar\.gz$')
gpg --batch --dearmor <"$keys/public.asc" >"$work/keyring.gpg"
expect_success "the source tarball's own signature ($tarball.asc) verifies" \
  env GNUPGHOME="$work/empty-home" gpgv --keyring "$work/keyring.gpg" "$release/$tarball.asc" "$release/$tarball"

echo "== the signed RPMs"
rpmdb="$work/rpmdb"
rm -rf "$rpmdb" && mkdir -p "$rpmdb" && rpm --dbpath "$rpmdb" --initdb
rpms=()
for artefact in "${artefacts[@]}"; do
  [[ "$artefact" == *.rpm ]] && rpms+=("$artefact")
done
((${#rpms[@]})) && pass "the release holds RPMs" || fail "the release holds RPMs"
for rpm in "${rpms[@]}"; do
  if rpm --dbpath "$rpmdb" -K "$release/$rpm" >/dev/null 2>&1; then
    fail "$rpm: rpm -K fails without the key"
  else
    pass "$rpm: rpm -K fails without the key"
  fi
done
expect_success "rpm --import of the public key into a scratch database" rpm --dbpath "$rpmdb" --import "$keys/public.asc"
for rpm in "${rpms[@]}"; do
  expect_equal "$rpm: rpm -K passes" "$rpm: digests signatures OK" \
    "$(cd "$release" && rpm --dbpath "$rpmdb" -K "$rpm" 2>&1)"
  expect_equal "$rpm: signed by the signing subkey" "${sub_key: -16}" \
    "$(rpm -qp --qf '%{RSAHEADER:pgpsig}' "$release/$rpm" 2>/dev/null | sed -n 's/.*Key ID \([0-9a-f]*\).*/\1/p' | tr a-f A-F)"
  cp "$release/$rpm" "$work/changed.rpm" && flip_byte "$work/changed.rpm"
  if rpm --dbpath "$rpmdb" -K "$work/changed.rpm" >/dev/null 2>&1; then
    fail "$rpm: rpm -K fails on a changed byte"
  else
    pass "$rpm: rpm -K fails on a changed byte"
  fi
done

echo "== a bill of materials beside each artefact"
# declared ARTEFACT: what the artefact itself says it needs or carries, one
# name a line, sorted: a package's declared dependencies, the libraries of
# the bill of materials a static tarball carries, nothing for sources.
declared() {
  local file="$release/$1"
  case $1 in
    *.src.rpm) ;;
    *.rpm) rpm -qp --requires "$file" 2>/dev/null | grep -v '^rpmlib(' | cut -d' ' -f1 ;;
    *.deb) { dpkg-deb -f "$file" Pre-Depends; dpkg-deb -f "$file" Depends; } | tr ',' '\n' | awk 'NF { sub(/:.*/, "", $1); print $1 }' ;;
    *-linux.tar.gz)
      tar -xzOf "$file" "${1%.tar.gz}/share/doc/tavik-serial/tavik-serial.spdx.json" |
        python3 -c 'import json, sys; [print(p["name"]) for p in json.load(sys.stdin)["packages"][1:]]' ;;
  esac | LC_ALL=C sort
}
for artefact in "${artefacts[@]}"; do
  bill="$artefact.spdx.json"
  listed=$(cd "$release" && grep -c "  $bill\$" SHA256SUMS)
  expect_equal "$bill is listed in SHA256SUMS" 1 "$listed"
  summary=$(python3 "$here/spdx_document.py" "$release/$bill" "$artefact" 2>&1) || {
    fail "$bill: an SPDX 2.3 document describing $artefact" "$summary"
    continue
  }
  pass "$bill: an SPDX 2.3 document describing $artefact"
  expect_equal "$bill names what $artefact declares or carries" "$(declared "$artefact")" "$summary"
done
finish

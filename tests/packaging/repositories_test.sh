#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release's signed repositories (scripts/make-repositories.sh), made
# from the release's packages with a throwaway release key: never made
# without the key, the same bytes twice in a varied environment (another
# day, zone, locale, umask and folder) but for the signatures, signed by
# the release key, and read by the package managers themselves: apt
# fetches each architecture's package through the signed InRelease, dnf
# takes the metadata that repomd.xml.asc vouches for and refuses it under
# another key. The release is finished first (scripts/sign-release.sh),
# which signs the RPMs as they are published.
#
#   bash tests/packaging/repositories_test.sh WORK ARTEFACT_DIR...
#
# WORK is emptied and filled; each ARTEFACT_DIR gives its release
# artefacts (the RPM folder, the Debian packages' folders).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
source "$here/lib.sh"
work=${1:?usage: repositories_test.sh WORK ARTEFACT_DIR...}
shift
for tool in apt-ftparchive createrepo_c rpmsign gpgv faketime dnf; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/test-stages/40-packaging.packages)"
done
rm -rf "$work"
assemble_release "$work/release" "$@" || exit 1
work=$(cd "$work" && pwd)
trap 'for home in "$work"/key-*; do GNUPGHOME=$home gpgconf --kill all; done 2>/dev/null' EXIT

key=$(bash "$here/throwaway_key.sh" "$work/key-release") || { fail "the throwaway release key"; finish; exit; }
other=$(bash "$here/throwaway_key.sh" "$work/key-other" "someone else <other@tavik-serial.example>") ||
  { fail "the other key"; finish; exit; }
export GNUPGHOME=$work/key-release
gpg --batch --yes --dearmor --output "$work/release-key.gpg" "$work/key-release/public.asc"
gpg --batch --yes --dearmor --output "$work/other-key.gpg" "$work/key-other/public.asc"

# The packages as the release publishes them: finished by the release
# script, which signs the RPMs with rpmsign.
expect_success "sign-release.sh finishes the release" \
  env TAVIK_RELEASE_KEY="$key" bash "$repo/scripts/sign-release.sh" "$work/release"

echo "== without the release key"
expect_equal "no key named: refused, and no repository written" "no release key: set TAVIK_RELEASE_KEY to the fingerprint of the signing key (docs/releasing.md)
no repository" "$(env -u TAVIK_RELEASE_KEY bash "$repo/scripts/make-repositories.sh" "$work/unsigned" "$work/release" 2>&1
  [[ -e "$work/unsigned" ]] || echo no repository)"

echo "== twice, in a varied environment"
TAVIK_RELEASE_KEY=$key bash "$repo/scripts/make-repositories.sh" "$work/first" "$work/release" >"$work/first.log" 2>&1 ||
  fail "make-repositories.sh" "$(cat "$work/first.log")"
# The second time 80 hours later, elsewhere, in another zone and locale,
# with another umask and the packages copied in the other order. Files keep
# their true times (NO_FAKE_STAT): libfaketime would shift what stat()
# returns, which no later day does.
mkdir -p "$work/elsewhere/release"
for package in $(ls -r "$work/release"); do
  cp "$work/release/$package" "$work/elsewhere/release/"
done
(cd "$work/elsewhere" && umask 077 &&
  TZ=Pacific/Kiritimati LANG=C LC_ALL= TAVIK_RELEASE_KEY=$key NO_FAKE_STAT=1 faketime -f +80h \
    bash "$repo/scripts/make-repositories.sh" second release) >"$work/second.log" 2>&1 ||
  fail "make-repositories.sh, elsewhere" "$(cat "$work/second.log")"
expect_equal "the same bytes but for the signatures" "" \
  "$(diff -r --exclude=InRelease --exclude=Release.gpg --exclude=repomd.xml.asc "$work/first" "$work/elsewhere/second" 2>&1)"
expect_equal "the same list of files" "$(cd "$work/first" && find . | sort)" "$(cd "$work/elsewhere/second" && find . | sort)"

echo "== signed by the release key"
dists=$work/first/apt/dists/stable
expect_equal "InRelease: Release, signed by the release key" "$(cat "$dists/Release")" \
  "$(gpgv --keyring "$work/release-key.gpg" --output - "$dists/InRelease" 2>/dev/null)"
expect_success "Release.gpg: Release's signature by the release key" gpgv --keyring "$work/release-key.gpg" "$dists/Release.gpg" "$dists/Release"
expected=rpm
! compgen -G "$work/release/*.src.rpm" >/dev/null || expected="rpm rpm-source"
expect_equal "a dnf repository of the binary RPMs, and one of the source RPM" "$expected" \
  "$(cd "$work/first" && echo rpm*)"
for metadata in "$work"/first/rpm*/repodata; do
  expect_success "$(basename "$(dirname "$metadata")"): repomd.xml.asc, repomd.xml's signature by the release key" \
    gpgv --keyring "$work/release-key.gpg" "$metadata/repomd.xml.asc" "$metadata/repomd.xml"
done

echo "== apt reads it"
# apt of this machine, in a scratch state of its own, with the source as
# the role writes it, fetches each architecture's package: the indexes
# that InRelease vouches for, and the packages their hashes.
apt_root=$work/apt-root
mkdir -p "$apt_root/lists/partial" "$apt_root/archives/partial" "$apt_root/download"
cat >"$apt_root/tavik-serial.sources" <<SOURCES
Types: deb
URIs: file://$work/first/apt
Suites: stable
Components: main
Signed-By: $work/key-release/public.asc
SOURCES
apt_run() {
  apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=- -o Dir::Etc::Preferences=/dev/null \
    -o Dir::Etc::SourceList="$apt_root/tavik-serial.sources" -o Dir::State::Lists="$apt_root/lists" \
    -o Dir::State::Status=/dev/null -o Dir::Cache="$apt_root" -o Dir::Cache::Archives="$apt_root/archives" \
    -o APT::Architectures::=amd64 -o APT::Architectures::=arm64 -o APT::Sandbox::User=root "$@"
}
download() {
  (cd "$apt_root/download" && apt_run download "tavik-serial:$1")
}
expect_success "apt-get update: the signed InRelease taken" apt_run update --error-on=any
for arch in amd64 arm64; do
  if compgen -G "$work/release/tavik-serial_*_$arch.deb" >/dev/null; then
    expect_success "apt-get download tavik-serial:$arch, its hash checked" download "$arch"
  else
    skip_part "no $arch package: its index is not read"
  fi
done

echo "== dnf reads it"
# dnf of this machine, in a scratch root, with the repository as the role
# writes it: gpgcheck and repo_gpgcheck, the key given. A repository it
# cannot trust is an error, not one to skip.
dnf_run() {
  local root=$work/dnf-$1 key=$2
  shift 2
  dnf --assumeyes --quiet --installroot="$root" --releasever=1 --setopt=reposdir=/dev/null \
    --setopt=cachedir="$root/cache" --setopt=skip_if_unavailable=False \
    --repofrompath="tavik-serial,file://$work/first/rpm" --repo=tavik-serial \
    --setopt=tavik-serial.gpgcheck=1 --setopt=tavik-serial.repo_gpgcheck=1 \
    --setopt=tavik-serial.gpgkey="file://$key" "$@"
}
# dnf lists every architecture's; installing one needs a distribution's
# libraries, which no repository reachable here has, so rpm itself checks
# the signatures that gpgcheck=1 makes dnf check.
expect_equal "dnf: the metadata repomd.xml.asc vouches for lists the release's binary RPMs" \
  "$(rpm --query --package --queryformat '%{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}\n' $(ls "$work"/release/*.rpm | grep -v '\.src\.rpm$') 2>/dev/null | sort)" \
  "$(dnf_run release "$work/key-release/public.asc" repoquery --queryformat 'package %{name}-%{version}-%{release}.%{arch}' 2>&1 |
    sed -n 's/^package //p' | sort)"
mkdir -p "$work/rpmdb"
rpmkeys --dbpath "$work/rpmdb" --import "$work/key-release/public.asc"
for rpm in "$work"/first/rpm*/packages/*.rpm; do
  expect_equal "$(basename "$rpm"): signed by the release key, as gpgcheck=1 needs" "$rpm: digests signatures OK" \
    "$(rpmkeys --dbpath "$work/rpmdb" --checksig "$rpm" 2>&1)"
done
refusal=$(dnf_run other "$work/key-other/public.asc" makecache 2>&1)
expect_equal "dnf: metadata signed by another key refused" \
  "Error: Failed to download metadata for repo 'tavik-serial': repomd.xml GPG signature verification error: Bad GPG signature" \
  "$(grep '^Error' <<<"$refusal")"
finish

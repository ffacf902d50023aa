#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release's package repositories, signed with the release key
# (scripts/lib/signing.sh), from the packages of a release folder:
#
#   bash scripts/make-repositories.sh OUT RELEASE_DIR
#
#   OUT/apt         an apt repository (apt-ftparchive): the suite stable,
#                   component main, for amd64 and arm64; dists/stable holds
#                   the signed InRelease and Release with Release.gpg
#   OUT/rpm         a dnf repository (createrepo_c) of the binary RPMs,
#                   x86_64 and aarch64, its repodata/repomd.xml signed in
#                   repomd.xml.asc
#   OUT/rpm-source  the same for the source RPM
#
# Each repository is made from the packages RELEASE_DIR holds (*.deb,
# *.rpm), and at least one must be there; the RPMs go in as the release
# signed them (rpmsign, docs/releasing.md), since a repository checked
# with gpgcheck=1 refuses unsigned ones. OUT is emptied first.
#
# Apart from the signatures, the repositories are the same bytes from the
# same packages: their dates are SOURCE_DATE_EPOCH, else the newest build
# time of the packages themselves, never the clock's, and every list is
# written in an order of its own. A missing release key fails before
# anything is written: a repository is never published unsigned.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/signing.sh"
usage="usage: make-repositories.sh OUT RELEASE_DIR"
out=${1:?$usage}
release=${2:?$usage}
require_release_key

shopt -s nullglob
debs=("$release"/*.deb)
rpms=() srpms=()
for rpm in "$release"/*.rpm; do
  case $rpm in
    *.src.rpm) srpms+=("$rpm") ;;
    *) rpms+=("$rpm") ;;
  esac
done
shopt -u nullglob
if ((${#debs[@]} + ${#rpms[@]} + ${#srpms[@]} == 0)); then
  echo "no .deb and no .rpm in $release" >&2
  exit 1
fi

# The repositories' date: the newest package's. dpkg-deb and rpmbuild both
# take their own times from the release's SOURCE_DATE_EPOCH.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH=0
  for deb in "${debs[@]}"; do
    built=$(dpkg-deb --ctrl-tarfile "$deb" | python3 -c '
import sys, tarfile
print(max(member.mtime for member in tarfile.open(fileobj=sys.stdin.buffer, mode="r|")))')
    ((built <= SOURCE_DATE_EPOCH)) || SOURCE_DATE_EPOCH=$built
  done
  for rpm in "${rpms[@]}" "${srpms[@]}"; do
    built=$(rpm --query --package --nosignature --queryformat '%{BUILDTIME}' "$rpm")
    ((built <= SOURCE_DATE_EPOCH)) || SOURCE_DATE_EPOCH=$built
  done
fi
export SOURCE_DATE_EPOCH

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Files the same whatever the caller's umask, locale or zone.
umask 022
export LC_ALL=C.UTF-8 TZ=UTC

# apt: a pool of the packages, and each architecture's Packages from a
# sorted list of them (apt-ftparchive's own walk follows the directory's
# order, which the file system chooses).
make_apt_repository() {
  local apt=$out/apt arch
  local dists=dists/stable
  mkdir -p "$apt/pool/main" "$scratch/apt-cache"
  cp "${debs[@]}" "$apt/pool/main/"
  touch --date="@$SOURCE_DATE_EPOCH" "$apt/pool/main"/*.deb
  local config=$scratch/apt-ftparchive.conf
  cat >"$config" <<CONF
Dir { ArchiveDir "$apt"; CacheDir "$scratch/apt-cache"; };
Default { Packages::Compress ". gzip xz"; FileMode 0644; };
CONF
  for arch in amd64 arm64; do
    mkdir -p "$apt/$dists/main/binary-$arch"
    # Architecture: all goes to both.
    (cd "$apt" && for deb in pool/main/*.deb; do
      case $(dpkg-deb --field "$deb" Architecture) in "$arch" | all) echo "$deb" ;; esac
    done | sort) >"$scratch/$arch.list"
    cat >>"$config" <<CONF
BinDirectory "$dists/main/binary-$arch" {
  Packages "$dists/main/binary-$arch/Packages";
  FileList "$scratch/$arch.list";
};
CONF
  done
  apt-ftparchive --quiet=2 generate "$config"
  # Release lists every index with its hashes; its Date is the packages'.
  apt-ftparchive --quiet=2 \
    -o APT::FTPArchive::Release::Origin=tavik-serial \
    -o APT::FTPArchive::Release::Label=tavik-serial \
    -o APT::FTPArchive::Release::Suite=stable \
    -o APT::FTPArchive::Release::Codename=stable \
    -o APT::FTPArchive::Release::Architectures="amd64 arm64" \
    -o APT::FTPArchive::Release::Components=main \
    -o APT::FTPArchive::Release::Description="tavik-serial's releases" \
    -o APT::FTPArchive::Release::Date="$(date --utc --date="@$SOURCE_DATE_EPOCH" '+%a, %d %b %Y %H:%M:%S UTC')" \
    release "$apt/$dists" >"$scratch/Release"
  mv "$scratch/Release" "$apt/$dists/Release"
  # InRelease for today's apt, Release.gpg for the releases of apt before
  # 1.1 and for mirroring tools that fetch only Release and its signature.
  sign_inline "$apt/$dists/Release" "$apt/$dists/InRelease"
  sign_detached "$apt/$dists/Release"
  mv "$apt/$dists/Release.asc" "$apt/$dists/Release.gpg"
}

# dnf: createrepo_c, with the packages' date as the repository's revision
# and every timestamp, no sqlite databases (dnf reads the XML, and sqlite
# files are not the same bytes twice), and repomd.xml signed as dnf's
# repo_gpgcheck wants it: repomd.xml.asc, detached and armoured.
make_dnf_repository() {
  local repo=$1
  shift
  mkdir -p "$repo/packages"
  cp "$@" "$repo/packages/"
  # createrepo_c keeps each file's time, which the copy made now.
  touch --date="@$SOURCE_DATE_EPOCH" "$repo/packages"/*
  createrepo_c --quiet --no-database --revision "$SOURCE_DATE_EPOCH" --set-timestamp-to-revision "$repo"
  sign_detached "$repo/repodata/repomd.xml"
}

((${#debs[@]} == 0)) || make_apt_repository
((${#rpms[@]} == 0)) || make_dnf_repository "$out/rpm" "${rpms[@]}"
((${#srpms[@]} == 0)) || make_dnf_repository "$out/rpm-source" "${srpms[@]}"

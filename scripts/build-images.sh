#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Builds the container images of tavik-serial with podman, for amd64 and
# arm64, and the manifest list that joins them.
#
#   bash scripts/build-images.sh [NAME]
#
# 1. Builds the two static release binaries as the README's commands do:
#    the preset release in build/release and, through scripts/build-arm64.sh,
#    the preset release-arm64 in build/release-arm64.
# 2. Builds from packaging/Containerfile, with each folder as the context,
#    the images NAME:VERSION-amd64 and NAME:VERSION-arm64 (NAME is
#    tavik-serial unless given).
# 3. Joins them in the manifest list NAME:VERSION, tagged NAME:latest too,
#    so that a run or a pull on either architecture gets its own image.
# 4. Writes the list and both images, as a registry would receive them, to
#    the OCI layout build/images (TAVIK_IMAGES_DIR chooses another
#    folder), from where any registry client can copy them.
# Then prints the digest of each image and of the list.
#
# The images are reproducible: two builds of the same commit give the same
# digests. Every time in them (the creation time, the label
# org.opencontainers.image.created, the files' times) is the commit's time,
# and nothing of the build host goes in. Needs podman, installed from
# scripts/build-images.packages when missing; it uses podman's ordinary
# storage, or the one CONTAINERS_STORAGE_CONF names.
set -uo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
amd64_build="$repo/build/release"
arm64_build="$repo/build/release-arm64"
layout="${TAVIK_IMAGES_DIR:-$repo/build/images}"
name="${1:-tavik-serial}"

source "$repo/scripts/install-packages.sh"
source "$repo/scripts/presets.sh"
install_missing_packages "$repo/scripts/build.packages" "$repo/scripts/build-images.packages" || exit 1

if [[ "$(dpkg --print-architecture)" != amd64 ]]; then
  echo "error: the images are built on an amd64 machine (the arm64 binary is cross-built)" >&2
  exit 1
fi

echo "== building the amd64 release build in $amd64_build"
build_preset release || exit 1
bash "$repo/scripts/build-arm64.sh" || exit 1

# What the labels say, all taken from the source and the build.
version=$("$amd64_build/src/tavik-serial" -V | cut -d' ' -f2)
revision=$("$amd64_build/src/tavik-serial" -V | cut -d' ' -f3)
source_url=$(sed -n 's/^TAVIK_HOMEPAGE:[A-Z]*=//p' "$amd64_build/CMakeCache.txt")
# The commit's time, as the other reproducible artefacts use it: the build
# found it (a checkout's, or the one a release tarball names,
# cmake/SourceCommit.cmake); for other sources SOURCE_DATE_EPOCH must say it.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH=$(cat "$amd64_build/generated/source_commit_time")
  if [[ -z "$SOURCE_DATE_EPOCH" ]]; then
    echo "error: neither a git checkout nor a release tarball: set SOURCE_DATE_EPOCH" >&2
    exit 1
  fi
fi
created=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%SZ)

list="$name:$version"
# A list left by an earlier build would keep its old entries. It goes under
# both its names: removing one only untags it, and the old list would stay
# in the storage, unnamed, beside each new one.
for old_list in "$list" "$name:latest"; do
  podman manifest exists "$old_list" && { podman manifest rm "$old_list" >/dev/null || exit 1; }
done
podman manifest create "$list" >/dev/null || exit 1

for arch in amd64 arm64; do
  context_var="${arch}_build"
  image="$name:$version-$arch"
  echo "== building $image from ${!context_var}"
  # --layers=false: no image of each step of the Containerfile stays in
  # the storage. Podman 4.3 counts such a nameless image without a layer
  # as a relative of the manifest list, and podman images then fails on
  # the list ("reading manifest for image instance") until the list is
  # removed.
  # --timestamp fixes the creation time and the times of the files;
  # --identity-label=false leaves out the label naming the build tool's
  # version, a detail of the build host.
  podman build --quiet --no-cache --layers=false --platform "linux/$arch" --timestamp "$SOURCE_DATE_EPOCH" \
    --identity-label=false \
    --build-arg "VERSION=$version" --build-arg "REVISION=$revision" \
    --build-arg "CREATED=$created" --build-arg "SOURCE=$source_url" \
    --file "$repo/packaging/Containerfile" --tag "$image" "${!context_var}" >/dev/null || exit 1
  podman manifest add "$list" "containers-storage:localhost/$image" >/dev/null || exit 1
done
podman tag "$list" "$name:latest" || exit 1

rm -rf "$layout" && mkdir -p "$layout" || exit 1
podman manifest push --quiet --all --digestfile "$layout/$name-$version.digest" "$list" \
  "oci:$layout:$name-$version" || exit 1

for image in "$name:$version-amd64" "$name:$version-arm64"; do
  echo "$image $(podman image inspect --format '{{.Digest}}' "$image")"
done
echo "$list (manifest list, as pushed) $(cat "$layout/$name-$version.digest")"

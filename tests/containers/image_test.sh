#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The images, as scripts/build-images.sh builds them: two builds of the same
# commit, each in a fresh storage of its own, give the same digests (both
# images and the manifest list), the second made in the unpacked release
# tarball alone, as a user of a release builds them; each image holds only the release binary
# of its architecture, with the commit's time, and carries the OCI labels;
# the manifest list offers one image per architecture. The release builds
# are those the script makes through the presets (build/release,
# build/release-arm64).
#
#   image_test.sh REPO PODMAN ARCHIVES
#
# REPO is the checkout; PODMAN a folder for podman's storage and
# configuration, where the images stay for the run checks; ARCHIVES a
# folder that receives each image as a docker-archive
# (tavik-serial-amd64.tar, tavik-serial-arm64.tar) for the other engines.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
repo=$1 podman_dir=$2 archives=$3
amd64_build="$repo/build/release"
arm64_build="$repo/build/release-arm64"

((EUID == 0)) || skip "needs root (rootful podman)"
command -v podman >/dev/null || skip "no Podman engine (podman)"
# A fresh storage, as the second build's is: images that an earlier run
# left there would stand in for what this build leaves.
rm -rf "$podman_dir" && mkdir -p "$podman_dir" || exit 1
rebuild=$(mktemp -d /tmp/tavik-image-rebuild.XXXXXX)
trap 'rm -rf "$rebuild"' EXIT
work_log="$rebuild/check.log"

# build SOURCE PODMAN_FOLDER LOG: the images of the tree SOURCE, built in a
# storage of their own.
build() {
  (use_private_podman "$2" && TAVIK_IMAGES_DIR="$2/images" bash "$1/scripts/build-images.sh") >"$3" 2>&1
}

echo "== first build, in the checkout"
build "$repo" "$podman_dir" "$podman_dir/build.log" || { cat "$podman_dir/build.log"; fail "first build"; finish; exit 1; }
echo "== second build, in the unpacked release tarball of HEAD and a fresh storage"
tarball=$(bash "$repo/scripts/make-release-tarball.sh" HEAD "$rebuild") && tar -xzf "$tarball" -C "$rebuild" ||
  { fail "release tarball of HEAD"; finish; exit 1; }
build "${tarball%.tar.gz}" "$rebuild" "$rebuild/build.log" ||
  { cat "$rebuild/build.log"; fail "second build, from the release tarball"; finish; exit 1; }
digests() { grep -E '^[^ ]+:[^ ]+ .*sha256:[0-9a-f]{64}$' "$1"; }
cat <(digests "$podman_dir/build.log")
expect_equal "both builds give the same digests" "$(digests "$podman_dir/build.log")" "$(digests "$rebuild/build.log")"
expect_equal "three digests (two images, one list)" 3 "$(digests "$podman_dir/build.log" | wc -l)"

use_private_podman "$podman_dir"
source "$repo/scripts/lib/identity.sh"
# The version and the home page from their one source, not from what the
# build made of them.
version=$(project_identity "$repo" version)
revision=$(git -C "$repo" rev-parse HEAD)
epoch=$(git -C "$repo" log -1 --format=%ct)
created=$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%SZ)
homepage=$(project_identity "$repo" homepage)
[[ -n "$version" && -n "$homepage" ]] || { echo "no version or home page in $repo/CMakeLists.txt" >&2; exit 1; }

expected_labels="org.opencontainers.image.created=$created
org.opencontainers.image.description=Stable machine serial number from the SMBIOS firmware tables
org.opencontainers.image.licenses=Apache-2.0
org.opencontainers.image.revision=$revision
org.opencontainers.image.source=$homepage
org.opencontainers.image.title=tavik-serial
org.opencontainers.image.version=$version"

for arch in amd64 arm64; do
  build_var="${arch}_build"
  image="tavik-serial:$version-$arch"
  expect_equal "$image: platform" "linux/$arch" \
    "$(podman image inspect --format '{{.Os}}/{{.Architecture}}' "$image")"
  expect_equal "$image: labels, and no other" "$expected_labels" \
    "$(podman image inspect --format '{{range $k, $v := .Labels}}{{$k}}={{$v}}{{"\n"}}{{end}}' "$image" | sed '/^$/d' | sort)"
  expect_equal "$image: created at the commit's time" "$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" \
    "$(podman image inspect --format '{{.Created}}' "$image" | cut -c1-19)"
  root=$(podman image mount "$image")
  expect_equal "$image: only the binary, root's, with the commit's time" \
    "drwxr-xr-x 0 0 $epoch ./usr
drwxr-xr-x 0 0 $epoch ./usr/bin
-rwxr-xr-x 0 0 $epoch ./usr/bin/tavik-serial" \
    "$(cd "$root" && find . -mindepth 1 -printf '%M %U %G %T@ %p\n' | sed 's/\.0000000000 / /' | sort -k5)"
  if cmp -s "$root/usr/bin/tavik-serial" "${!build_var}/src/tavik-serial"; then
    pass "$image: the binary is the $arch release binary"
  else
    fail "$image: the binary is the $arch release binary"
  fi
  podman image unmount "$image" >/dev/null
  mkdir -p "$archives"
  rm -f "$archives/tavik-serial-$arch.tar"
  podman save --quiet --format docker-archive -o "$archives/tavik-serial-$arch.tar" "$image" ||
    fail "$image: saved for the other engines"
done

# The storage the images were built in keeps working: it lists its
# images, and runs the list by its short name, which picks this machine's
# image.
if podman images >"$work_log" 2>&1; then
  pass "podman images lists the storage after the build"
else
  fail "podman images lists the storage after the build" "$(cat "$work_log")"
fi
expect_equal "podman run tavik-serial -V: the list runs this machine's image" \
  "$("$amd64_build/src/tavik-serial" -V)" "$(podman run --rm --network none tavik-serial -V 2>&1)"

expect_equal "manifest list: one image per architecture" \
  "linux/amd64 $(podman image inspect --format '{{.Digest}}' "tavik-serial:$version-amd64")
linux/arm64 $(podman image inspect --format '{{.Digest}}' "tavik-serial:$version-arm64")" \
  "$(podman manifest inspect "tavik-serial:$version" |
    python3 -c 'import json,sys
for m in json.load(sys.stdin)["manifests"]:
    print(m["platform"]["os"] + "/" + m["platform"]["architecture"], m["digest"])')"
finish

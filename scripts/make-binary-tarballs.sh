#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Builds the static binary tarballs, the download for any Linux, from the
# release tarball, then writes a bill of materials beside each artefact of
# OUTPUT_DIR and SHA256SUMS over them (unsigned: scripts/sign-release.sh
# signs a release):
#
#   tavik-serial-VERSION-x86_64-linux.tar.gz
#   tavik-serial-VERSION-aarch64-linux.tar.gz   (cross-built)
#
#   bash scripts/make-binary-tarballs.sh OUTPUT_DIR [TARBALL]
#
# Without TARBALL the release tarball of HEAD is made in OUTPUT_DIR first.
# TAVIK_RELEASE_TARGETS names the architectures (default: this machine's
# and aarch64, the latter when the cross toolchain is installed).
#
# Each holds, under tavik-serial-VERSION-ARCH-linux/, a prefix to unpack
# into /usr/local or anywhere else (`tar -xzf ... --strip-components=1 -C
# /usr/local`): the static release binary, the man page, the bash, zsh and
# fish completions in the folders those shells read under such a prefix,
# the copyright file and the SPDX bill of materials, and the full texts of
# the licences of the code the binary holds. Its bytes depend only on the
# release tarball and the installed toolchain: names sorted, owners root,
# modes fixed, every time stamp the commit's, gzip without name and time.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$repo/scripts/lib/release-artefacts.sh"

output_dir=${1:?usage: make-binary-tarballs.sh OUTPUT_DIR [TARBALL]}
mkdir -p "$output_dir"
output_dir=$(cd "$output_dir" && pwd)
tarball=${2:-$(make_release_tarball HEAD "$output_dir")}
tarball=$(realpath "$tarball")
version=$(tarball_version "$tarball")

native=$(uname -m)

work=$(mktemp -d "${TMPDIR:-/tmp}/tavik-binary-tarballs.XXXXXX")
trap 'rm -rf "$work"' EXIT
tar -xzf "$tarball" -C "$work"
source_dir="$work/tavik-serial-$version"
# git archive stamps every file with the commit's time.
commit_time=$(stat -c %Y "$source_dir/CMakeLists.txt")

# The licence texts beside the copyright file, which names them: the
# project's own, and those of glibc, GCC's runtime libraries and nettle
# (the GCC runtime library exception is in the copyright file itself).
licence_texts=(/usr/share/common-licenses/{GPL-2,GPL-3,LGPL-2.1,LGPL-3})

for target in $(release_targets); do
  name="tavik-serial-$version-$target-linux"
  build="$work/build-$target"
  stage="$work/stage-$target/$name"
  toolchain=()
  [[ "$target" == "$native" ]] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchains/$target-linux-gnu.cmake")
  echo "== $name"
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$commit_time} \
    cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_STATIC_PIE=ON -DTAVIK_REPRODUCIBLE_PATHS=ON \
    "${toolchain[@]}" >/dev/null
  SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$commit_time} cmake --build "$build"
  cmake --install "$build" --prefix "$stage" --strip >/dev/null
  mkdir -p "$stage/share/licenses/tavik-serial"
  cp "$source_dir/LICENSE" "$stage/share/licenses/tavik-serial/Apache-2.0"
  cp "${licence_texts[@]}" "$stage/share/licenses/tavik-serial/"
  tar --create --format=gnu --sort=name --mtime="@$commit_time" --owner=0 --group=0 --numeric-owner \
    --mode=u=rwX,go=rX -C "$work/stage-$target" "$name" |
    gzip -9n >"$output_dir/$name.tar.gz"
done
bash "$repo/scripts/write-bills-of-materials.sh" "$output_dir"
bash "$repo/scripts/write-checksums.sh" "$output_dir"

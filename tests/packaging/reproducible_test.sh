#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Release builds of the same commit, from clones in different folders,
# built one after the other under the umasks 022, 077 and 027 and in
# different time zones, give byte-identical binaries and packages (every
# package file cpack makes: the Debian package, and whatever other format
# the build packages too); the package built under the strictest umask is
# lintian clean; no binary holds a path of the folder it was built in, and
# every time stamp in the Debian package is the commit's.
#
#   bash tests/packaging/reproducible_test.sh [REPO [TOOLCHAIN_FILE [EMULATOR]]]
#
# Builds the commit checked out in REPO (default: this checkout); changes
# not yet committed take no part. A cross build names its CMake toolchain
# file, relative to the repository (cmake/toolchains/aarch64-linux-gnu.cmake),
# and the program that runs its binary here (qemu-aarch64-static).
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

repo=${1:-$(cd "$here/../.." && pwd)}
toolchain=${2:-}
emulator=${3:-}
commit=$(git -C "$repo" rev-parse HEAD)
commit_time=$(git -C "$repo" log -1 --format=%ct "$commit")
work=$(mktemp -d /tmp/tavik-reproducible-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== reproducible release builds of $commit${toolchain:+ with $toolchain}"

# build_release SOURCE BUILD: clones the commit into SOURCE, builds the
# release binary in BUILD and packages it there with the build's own
# generators. SOURCE_DATE_EPOCH is left for the build to find on its own.
build_release() {
  local source=$1 build=$2
  local cross=()
  [[ -n "$toolchain" ]] && cross=("-DCMAKE_TOOLCHAIN_FILE=$source/$toolchain")
  git clone -q --no-hardlinks "$repo" "$source" &&
    git -C "$source" checkout -q --detach "$commit" &&
    env -u SOURCE_DATE_EPOCH cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${cross[@]}" >/dev/null &&
    env -u SOURCE_DATE_EPOCH cmake --build "$build" >/dev/null &&
    (cd "$build" && env -u SOURCE_DATE_EPOCH cpack >/dev/null)
}

# package_files BUILD: the names of the package files cpack left in BUILD.
package_files() {
  find "$1" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.rpm' \) -printf '%f\n' | sort
}

# One build per umask, each in a folder of its own, each starting after the
# one before ended (so its clone's files are newer), in a time zone of its
# own. 077 and 027 would leave folders only their owner (or group) may
# enter if anything in the build or the packaging kept the umask's mark.
builds=(
  "022 UTC $work/first/tavik-serial $work/first/tavik-serial/build/release"
  "077 Pacific/Auckland $work/another-folder/checkout-2 $work/another-folder/out"
  "027 America/Los_Angeles $work/third/src $work/third/build"
)
build_dirs=()
for entry in "${builds[@]}"; do
  read -r mask zone source build <<<"$entry"
  if output=$( (umask "$mask"; TZ=$zone build_release "$source" "$build") 2>&1); then
    pass "build under umask $mask, in $source"
  else
    fail "build under umask $mask, in $source" "$output"
  fi
  build_dirs+=("$build")
done
first_build=${build_dirs[0]}

# compare NAME FIRST SECOND: the two files have the same bytes.
compare() {
  if [[ -f "$2" && -f "$3" ]] && cmp -s "$2" "$3"; then
    pass "$1 identical ($(sha256sum <"$2" | cut -c1-16))"
  else
    fail "$1 identical" "$(cmp "$2" "$3" 2>&1)" "$(ls -l "$2" "$3" 2>&1)"
  fi
}
first_packages=$(package_files "$first_build")
if [[ "$first_packages" == *.deb* ]]; then
  pass "the build makes a Debian package"
else
  fail "the build makes a Debian package" "package files: ${first_packages:-none}"
fi
for i in "${!builds[@]}"; do
  ((i == 0)) && continue
  read -r mask _ <<<"${builds[$i]}"
  build=${build_dirs[$i]}
  compare "binary, umask 022 and $mask" "$first_build/src/tavik-serial" "$build/src/tavik-serial"
  expect_equal "same package files, umask 022 and $mask" "$first_packages" "$(package_files "$build")"
  for name in $first_packages; do
    compare "$name, umask 022 and $mask" "$first_build/$name" "$build/$name"
  done
done
first_deb=$(ls "$first_build"/tavik-serial_*.deb 2>/dev/null)

# Identical bytes say the strict umask left no mark; lintian says that what
# they hold is what Debian expects (it would flag folders of mode 0700).
strict_deb=$(ls "${build_dirs[1]}"/tavik-serial_*.deb 2>/dev/null)
if [[ -f "$strict_deb" ]]; then
  expect_lintian_clean "lintian on the package built under umask 077" "$strict_deb"
fi

# The source and build folders must not leak into the binary, whatever
# reaches it (__FILE__, std::source_location, debug or note sections).
for build in "${build_dirs[@]}"; do
  leaks=$(strings -a "$build/src/tavik-serial" | grep -F -e "$work" | head -n3)
  expect_equal "no build path inside $build/src/tavik-serial" "" "$leaks"
done
if readelf -n "$first_build/src/tavik-serial" | grep -q 'Build ID: [0-9a-f]\{40\}'; then
  pass "binary carries a sha1 build id"
else
  fail "binary carries a sha1 build id" "$(readelf -n "$first_build/src/tavik-serial")"
fi
version_line=$($emulator "$first_build/src/tavik-serial" -V)
expect_equal "version line names the commit" "tavik-serial $(cut -d' ' -f2 <<<"$version_line") $commit" "$version_line"

# Every member of the package and of its two archives dates from the commit.
if [[ -f "$first_deb" ]]; then
  stamp=$(TZ=UTC date -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')
  archive_stamp=$(TZ=UTC date -d "@$commit_time" '+%b %-d %H:%M %Y')
  other_times=$(
    {
      dpkg-deb --fsys-tarfile "$first_deb" | TZ=UTC tar -tv --full-time | awk '{print $4, $5}' | grep -vxF "$stamp"
      dpkg-deb --ctrl-tarfile "$first_deb" | TZ=UTC tar -tv --full-time | awk '{print $4, $5}' | grep -vxF "$stamp"
      TZ=UTC ar tv "$first_deb" | awk '{print $4, $5, $6, $7}' | grep -vxF "$archive_stamp"
    } | sort -u
  )
  expect_equal "every time stamp in the package is the commit's ($stamp UTC)" "" "$other_times"
fi

finish

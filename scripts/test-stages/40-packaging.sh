#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The artefacts of a release and their checks, each check a script under
# tests/packaging/ that takes the paths it checks:
# 1. the release build of this checkout (preset release): the install
#    tree, the man page and the completions (ctest -L docs), the capability
#    option, what the binary carries;
# 2. the release tarball of HEAD (scripts/make-release-tarball.sh): a build
#    of it is the checkout build; reprotest;
# 3. the Debian source package and amd64 package, built by
#    dpkg-buildpackage from the unpacked tarball: the package, its
#    hardening and bill of materials, lintian, the autopkgtest, the
#    capability profile; reprotest;
# 4. the arm64 package cross-built from the same source: the package,
#    hardening, bill of materials, lintian; reprotest.
# Artefacts land in build/packaging-artefacts (TAVIK_PACKAGING_OUT_DIR);
# only committed changes take part from step 2 on.
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$repo/build/release"
out="${TAVIK_PACKAGING_OUT_DIR:-$repo/build/packaging-artefacts}"
checks="$repo/tests/packaging"
source "$repo/scripts/presets.sh"

failed=()
run() {
  bash "$checks/$1" "${@:2}" || failed+=("$1")
}
# step NAME COMMAND...: a step whose output is kept in a log, shown on failure.
step() {
  local name=$1 log
  log="$out/$(tr ' /' '--' <<<"$name").log"
  shift
  echo "== $name"
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log"
    failed+=("$name")
    return 1
  fi
}

build_preset release || exit 1
binary="$build/src/tavik-serial"
run install_tree_test.sh "$build"
test_preset release -L docs || failed+=("ctest -L docs")
run bill_of_materials_test.sh "$build"

rm -rf "$out" && mkdir -p "$out/dist" || exit 1
tarball=$(bash "$repo/scripts/make-release-tarball.sh" HEAD "$out/dist") || exit 1
name=$(basename "$tarball" .tar.gz)
version=${name#tavik-serial-}
run release_tarball_test.sh "$tarball" "$build"
# reprotest builds in a copy of its source: a clone holds the commit alone.
git clone -q --no-hardlinks "$repo" "$out/clone" && git -C "$out/clone" checkout -q --detach "$(git -C "$repo" rev-parse HEAD)"
run reprotest_test.sh "$out/clone" "bash scripts/make-release-tarball.sh HEAD ." "$name.tar.gz"

# unpacked ARCH: a fresh copy of the tarball's sources in out/ARCH/.
unpacked() {
  mkdir -p "$out/$1" && tar -C "$out/$1" -xzf "$tarball" && echo "$out/$1/$name"
}

# debian_packages ARCH [DPKG-BUILDPACKAGE OPTIONS...]: builds the source
# package and ARCH's binary package from a fresh copy of the tarball's
# sources, moves them to out/dist/ and checks them.
debian_packages() {
  local arch=$1 source_dir build_dir deb
  shift
  source_dir=$(unpacked "$arch") || return 1
  step "dpkg-buildpackage $* ($arch)" sh -c "cd '$source_dir' && dpkg-buildpackage -us -uc $*" || return 1
  mv "$out/$arch"/tavik-serial*_* "$out/dist/"
  deb="$out/dist/tavik-serial_${version}_$arch.deb"
  build_dir="$source_dir/obj-$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)"
  run package_test.sh "$deb" "$binary"
  run lintian_test.sh "$out/dist/tavik-serial_${version}_$arch.changes"
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -STimestamp) \
    run bill_of_materials_test.sh "$build_dir" "$deb"
  step "hardening of the package's binary ($arch)" bash "$repo/tests/hardening/check_release_binary.sh" "$build_dir"
  [[ "$arch" == "$(dpkg --print-architecture)" ]] || return 0

  run autopkgtest_test.sh "$deb" "$source_dir"
  # The capability profile changes only what the package does when it is
  # installed: the same build, packaged again.
  step "dpkg-buildpackage -b -nc -Ppkg.tavik-serial.setcap ($arch)" sh -c \
    "cd '$source_dir' && dpkg-buildpackage -us -uc -b -nc -Ppkg.tavik-serial.setcap" &&
    run capability_test.sh "$build" "$out/$arch/tavik-serial_${version}_$arch.deb"
}

# control_build ARCH: a folder holding ARCH's binary packages as built
# above, which reprotest takes as its first build; laid out as reprotest
# keeps a build of artefacts named relative to "..", beside an empty
# source-root folder.
control_build() {
  mkdir -p "$out/control-$1/source-root" && cp "$out/dist"/tavik-serial*_"${version}_$1".deb "$out/control-$1/" &&
    echo "$out/control-$1"
}

native=$(dpkg --print-architecture)
debian_packages "$native"
# The source package once, with its folder's name fixed (it is the top
# folder of a native source package); then each architecture's packages,
# against the ones built above.
run reprotest_test.sh --same-build-path "$(unpacked reprotest-source)" "dpkg-source -b ." "../*.dsc ../*.tar.xz"
run reprotest_test.sh --control-build "$(control_build "$native")" "$(unpacked "reprotest-$native")" \
  "dpkg-buildpackage -us -uc -b" "../*.deb"

# arm64, cross-built on this machine from the same debian/. It needs
# Debian's arm64 multiarch packages; without them it is skipped, saying so.
if [[ "$native" != arm64 ]]; then
  if dpkg-query -W -f='${Status}\n' crossbuild-essential-arm64 nettle-dev:arm64 2>/dev/null |
    grep -c 'ok installed' | grep -qx 2; then
    debian_packages arm64 -a arm64 -Pcross,nocheck
    run reprotest_test.sh --control-build "$(control_build arm64)" "$(unpacked reprotest-arm64)" \
      "dpkg-buildpackage -us -uc -B -a arm64 -Pcross,nocheck" "../*.deb"
  else
    echo "  SKIP arm64 packages: needs crossbuild-essential-arm64 and nettle-dev:arm64 (dpkg --add-architecture arm64)"
  fi
fi

echo "artefacts in $out/dist:"
ls -1 "$out/dist" | sed 's/^/  /'
if ((${#failed[@]})); then
  echo "packaging checks failed: ${failed[*]}"
  exit 1
fi

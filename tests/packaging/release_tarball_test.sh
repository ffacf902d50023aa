#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release tarball names its commit: a release build of the unpacked
# tarball, with no git history at hand, gives the same binary, byte for
# byte, and the same version line as a release build of a checkout of that
# commit, and its bill of materials is dated and named alike. A folder that
# is neither (the tarball's files without the commit it names) still
# builds, its configure step says the revision is unknown, and its version
# line shows forty zero digits. Whether the tarball itself is the same
# every time it is made is reprotest's question (reprotest_test.sh).
#
#   bash tests/packaging/release_tarball_test.sh TARBALL CHECKOUT_BUILD_DIR
#
# TARBALL is made by scripts/make-release-tarball.sh; CHECKOUT_BUILD_DIR is
# a build of the preset release of a checkout of the commit it names, made
# with the same toolchain.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

tarball=$(realpath "${1:?usage: release_tarball_test.sh TARBALL CHECKOUT_BUILD_DIR}")
checkout_build=$(realpath "${2:?usage: release_tarball_test.sh TARBALL CHECKOUT_BUILD_DIR}")
work=$(mktemp -d /tmp/tavik-release-tarball-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
zeros=0000000000000000000000000000000000000000

echo "== release tarball ($tarball)"
top=$(tar -tzf "$tarball" | head -n1)
expect_equal "one top folder named after the tarball" "$(basename "$tarball" .tar.gz)/" "$top"
tar -C "$work" -xzf "$tarball"
sources="$work/${top%/}"
[[ ! -e "$sources/.git" ]] && pass "the tarball holds no git history" ||
  fail "the tarball holds no git history"

# release_build SOURCES BUILD: prints the configure step's output. The
# release presets' options: linked static, paths mapped, so that the binary
# may be compared with theirs.
release_build() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_STATIC_PIE=ON -DTAVIK_REPRODUCIBLE_PATHS=ON 2>&1 &&
    cmake --build "$2" >/dev/null 2>&1
}

# Outside any repository, so that git has nothing to answer with.
if release_build "$sources" "$work/build" >"$work/configure.log"; then
  pass "release build of the unpacked tarball"
  version=$("$work/build/src/tavik-serial" -V)
  expect_equal "version line is the checkout build's" "$("$checkout_build/src/tavik-serial" -V)" "$version"
  [[ "$version" != *"$zeros"* ]] && pass "version line names a commit" ||
    fail "version line names a commit" "$version"
  if cmp "$checkout_build/src/tavik-serial" "$work/build/src/tavik-serial"; then
    pass "binary is byte for byte the checkout build's"
  else
    fail "binary is byte for byte the checkout build's"
  fi
  # What the container images are dated by (scripts/build-images.sh): the
  # commit's time, which git archive also gave every file of the tarball.
  expect_equal "the build knows the commit's time, as the artefacts made from it need" \
    "$(stat -c %Y "$sources/CMakeLists.txt")" "$(cat "$work/build/generated/source_commit_time" 2>&1)"
  sbom=packaging/tavik-serial.spdx.json
  if cmp "$checkout_build/$sbom" "$work/build/$sbom"; then
    pass "bill of materials is the checkout build's (commit and date)"
  else
    fail "bill of materials is the checkout build's (commit and date)" \
      "$(diff "$checkout_build/$sbom" "$work/build/$sbom")"
  fi
else
  fail "release build of the unpacked tarball" "$(cat "$work/configure.log")"
fi

# The same files without the commit they came from: only the source
# revision's own file is put back as a checkout has it.
unknown="$work/unknown"
cp -a "$sources" "$unknown"
sed -i -e 's/^set(TAVIK_ARCHIVED_COMMIT .*/set(TAVIK_ARCHIVED_COMMIT "$Format:%H$")/' \
  -e 's/^set(TAVIK_ARCHIVED_COMMIT_TIME .*/set(TAVIK_ARCHIVED_COMMIT_TIME "$Format:%ct$")/' \
  "$unknown/cmake/ArchivedRevision.cmake"
if output=$(cmake -S "$unknown" -B "$work/build-unknown" -G Ninja -DCMAKE_BUILD_TYPE=Debug 2>&1); then
  if grep -q "the source revision is unknown" <<<"$output"; then
    pass "configure of an unknown folder says the revision is unknown"
  else
    fail "configure of an unknown folder says the revision is unknown" "$output"
  fi
  if output=$(cmake --build "$work/build-unknown" --target tavik-serial 2>&1); then
    expect_equal "version line of an unknown folder" "tavik-serial ${version:+$(cut -d' ' -f2 <<<"$version")} $zeros" \
      "$("$work/build-unknown/src/tavik-serial" -V)"
    expect_equal "an unknown folder's build knows no commit time" "" \
      "$(cat "$work/build-unknown/generated/source_commit_time" 2>&1)"
  else
    fail "an unknown folder builds" "$output"
  fi
else
  fail "an unknown folder configures" "$output"
fi

finish

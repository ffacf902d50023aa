# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Sourced by the scripts that build release artefacts from the release
# tarball. Sourced, not run.

# release_artefacts DIR: the release artefacts in DIR (the source and
# binary tarballs, the Ansible collection's tarball, RPMs, Debian packages
# and source package files), one name a line, in name order. Not what is
# published about them: bills of materials, SHA256SUMS, signatures.
release_artefacts() {
  (
    cd "$1" || exit 1
    shopt -s nullglob
    names=(*.tar.gz *.tar.xz *.rpm *.deb *.dsc)
    ((${#names[@]})) && printf '%s\n' "${names[@]}" | LC_ALL=C sort
    true
  )
}

# make_release_tarball COMMIT OUTPUT_DIR: writes tavik-serial-VERSION.tar.gz
# of COMMIT (git archive, everything under tavik-serial-VERSION/) into
# OUTPUT_DIR and prints its path.
make_release_tarball() {
  local repo
  repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  if [[ -f "$repo/scripts/make-release-tarball.sh" ]]; then
    bash "$repo/scripts/make-release-tarball.sh" "$1" "$2"
    return
  fi
  local commit version name
  commit=$(git -C "$repo" rev-parse --verify "$1^{commit}") || return 1
  version=$(git -C "$repo" show "$commit:CMakeLists.txt" |
    sed -n 's/^project(tavik-serial VERSION \([0-9.]*\) .*/\1/p')
  [[ -n "$version" ]] || { echo "no project version in CMakeLists.txt at $commit" >&2; return 1; }
  name="tavik-serial-$version"
  git -C "$repo" -c tar.umask=0022 archive --format=tar --prefix="$name/" "$commit" |
    gzip -9n >"$2/$name.tar.gz" || return 1
  echo "$(cd "$2" && pwd)/$name.tar.gz"
}

# tarball_version TARBALL: the version in the name tavik-serial-VERSION.tar.gz.
tarball_version() {
  local name
  name=$(basename "$1" .tar.gz)
  [[ "$name" == tavik-serial-[0-9]* ]] || { echo "not a release tarball: $1" >&2; return 1; }
  echo "${name#tavik-serial-}"
}

# release_targets: the architectures to build release artefacts for, as RPM
# and the kernel name them: TAVIK_RELEASE_TARGETS when set, else this
# machine's and, where the cross toolchain is installed, aarch64.
release_targets() {
  if [[ -n "${TAVIK_RELEASE_TARGETS:-}" ]]; then
    echo "$TAVIK_RELEASE_TARGETS"
  elif [[ "$(uname -m)" != aarch64 ]] && command -v aarch64-linux-gnu-g++ >/dev/null; then
    echo "$(uname -m) aarch64"
  else
    uname -m
  fi
}

# The project's reproducible-build settings for rpmbuild, as options: every
# time stamp in the packages is the date of the recipe's latest %changelog
# entry, and the build host is no real machine's name. They belong to the
# builder, not to the recipe, which a distribution builds with its own.
rpmbuild_reproducible_options=(
  --define "_buildhost reproducible.tavik-serial.example"
  --define "source_date_epoch_from_changelog 1"
  --define "use_source_date_epoch_as_buildtime 1"
  --define "clamp_mtime_to_source_date_epoch 1"
)

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Builds the source RPM and the binary RPMs from the release tarball with
# rpmbuild and the RPM recipe it holds (tavik-serial.spec), then writes a
# bill of materials beside each artefact of OUTPUT_DIR and SHA256SUMS over
# them (unsigned: scripts/sign-release.sh signs a release):
#
#   tavik-serial-VERSION-1.src.rpm
#   tavik-serial-VERSION-1.x86_64.rpm    (this machine's architecture)
#   tavik-serial-VERSION-1.aarch64.rpm   (cross-built: rpmbuild --target aarch64)
#   tavik-serial-debuginfo-VERSION-1.ARCH.rpm  (each one's debug information)
#
#   bash scripts/make-rpms.sh OUTPUT_DIR [TARBALL] [-- RPMBUILD_OPTIONS...]
#
# Without TARBALL the release tarball of HEAD is made in OUTPUT_DIR first.
# RPMBUILD_OPTIONS go to every rpmbuild (for example --with setcap), after
# the project's reproducible-build settings (rpmbuild_reproducible_options),
# which they may override.
# TAVIK_RELEASE_TARGETS names the architectures (default: this machine's
# and aarch64, the latter when the cross toolchain is installed).
#
# rpmbuild runs with --nodeps: on Debian, the build requirements are
# Debian packages (scripts/test-stages/40-packaging.packages), which
# no rpm database knows.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$repo/scripts/lib/release-artefacts.sh"

output_dir=${1:?usage: make-rpms.sh OUTPUT_DIR [TARBALL] [-- RPMBUILD_OPTIONS...]}
shift
tarball=
if (($#)) && [[ "$1" != -- ]]; then
  tarball=$1
  shift
fi
[[ "${1:-}" == -- ]] && shift
mkdir -p "$output_dir"
output_dir=$(cd "$output_dir" && pwd)
[[ -n "$tarball" ]] || tarball=$(make_release_tarball HEAD "$output_dir")
tarball=$(realpath "$tarball")
version=$(tarball_version "$tarball")

native=$(uname -m)

# rpmbuild's folders (BUILD, RPMS, ...) in a scratch folder of their own,
# never the user's ~/rpmbuild. rpm keeps the recipe, its macros expanded, in
# the source package, and with it the path of that folder: so rpmbuild sees
# it at one fixed path, as in the RPM distributions' build roots, mounted
# there in a private mount namespace (which needs root; otherwise the
# source package names the scratch folder's own path).
topdir=$(mktemp -d "${TMPDIR:-/tmp}/tavik-rpmbuild.XXXXXX")
trap 'rm -rf "$topdir"' EXIT
fixed_topdir=/var/tmp/tavik-serial-rpmbuild
in_fixed_topdir=()
if ((EUID == 0)) && mkdir -p "$fixed_topdir"; then
  in_fixed_topdir=(unshare --mount --propagation private -- sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"'
    sh "$topdir" "$fixed_topdir")
else
  fixed_topdir=$topdir
fi
# The modes of the sources in the source package follow the umask.
umask 022
# rpmbuild -ta takes the tarball where it lies as the recipe's source, and
# that path is in the recipe too: the tarball is read from the fixed folder.
mkdir -p "$topdir/SOURCES"
cp "$tarball" "$topdir/SOURCES/"
for target in $(release_targets); do
  if [[ "$target" == "$native" ]]; then
    what=(-ta)          # the source package too
  else
    what=(-tb --target "$target")
  fi
  echo "== rpmbuild ${what[*]} $*"
  # Exactly the documented command (docs/packaging-rpm.md), but for the
  # folders: the packages are those a user's `rpmbuild -ta` gives.
  "${in_fixed_topdir[@]}" rpmbuild "${what[@]}" --nodeps --define "_topdir $fixed_topdir" \
    "${rpmbuild_reproducible_options[@]}" "$@" \
    "$fixed_topdir/SOURCES/$(basename "$tarball")"
  # The package and its debug information package.
  cp "$topdir"/RPMS/*/tavik-serial-*"$version"-*.rpm "$output_dir/"
done
cp "$topdir"/SRPMS/tavik-serial-"$version"-*.src.rpm "$output_dir/" 2>/dev/null || true
bash "$repo/scripts/write-bills-of-materials.sh" "$output_dir"
bash "$repo/scripts/write-checksums.sh" "$output_dir"

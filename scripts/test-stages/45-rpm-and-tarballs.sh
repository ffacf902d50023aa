#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release artefacts beside the Debian packages, all from the release
# tarball of HEAD: the source RPM and the x86_64 and aarch64 RPMs
# (scripts/make-rpms.sh, rpmbuild -ta with tavik-serial.spec), the static
# binary tarballs for both (scripts/make-binary-tarballs.sh) and
# SHA256SUMS.
#
# 1. reprotest builds them all twice, the second time with everything
#    varied that must not matter; the first build's artefacts are the
#    ones checked next (the unit tests run in 3, so these skip %check);
# 2. SHA256SUMS covers them; rpmlint is clean on the three RPMs;
# 3. the RPM built --with setcap from the source RPM (running %check);
# 4. each RPM in a scratch-root install, run and erase cycle, with the
#    capability for the x86_64 one; each static tarball unpacked and run
#    on fixture tables in a private mount namespace.
# The artefacts stay in build/release-artefacts (TAVIK_RELEASE_ARTEFACTS_DIR
# names another folder).
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="${TAVIK_RELEASE_ARTEFACTS_DIR:-$repo/build/release-artefacts}"
checks="$repo/tests/packaging"
source "$repo/scripts/lib/release-artefacts.sh"

work=$(mktemp -d /tmp/tavik-release-artefacts.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=()
run() {
  bash "$@" || failed+=("$(basename "$1")")
}

mkdir -p "$work/source"
tarball=$(make_release_tarball HEAD "$work/source") || exit 1
version=$(tarball_version "$tarball")
name="tavik-serial-$version"
# The build reprotest repeats: in its copy of the folder holding the
# tarball, with the scratch folders of both scripts inside that copy, so
# that the build path varies for them too.
build_command="set -e; mkdir -p tmp out; export TMPDIR=\$PWD/tmp; tar -xzf $name.tar.gz; cp $name.tar.gz out/;
  bash $name/scripts/make-rpms.sh out out/$name.tar.gz -- --nocheck;
  bash $name/scripts/make-binary-tarballs.sh out out/$name.tar.gz"
run "$checks/reprotest_test.sh" "$work/source" "$build_command" "out/*" "$work/reprotest"

rm -rf "$out" && mkdir -p "$out"
# reprotest keeps them under source-root/, their paths in its copy.
cp "$work"/reprotest/reprotest/control/source-root/out/* "$out/" 2>/dev/null
if ! (cd "$out" && sha256sum --quiet -c SHA256SUMS); then
  echo "  FAIL SHA256SUMS does not match the artefacts in $out"
  failed+=(SHA256SUMS)
fi
native=$(rpm --eval '%{_arch}')
rpms=("$out/$name"-1.*.rpm)
run "$checks/rpmlint_test.sh" "${rpms[@]}"

echo "== rpmbuild --rebuild --with setcap $name-1.src.rpm"
topdir="$work/rpmbuild-setcap"
if rpmbuild --rebuild --nodeps --with setcap --define "_topdir $topdir" \
  --define "packager tavik-serial maintainers <maintainers@tavik-serial.example>" \
  "$out/$name-1.src.rpm" >"$work/setcap.log" 2>&1; then
  capability_rpm=$(ls "$topdir"/RPMS/*/"$name"-1.*.rpm)
  run "$checks/rpmlint_test.sh" "$capability_rpm"
else
  tail -n 40 "$work/setcap.log"
  failed+=("rpmbuild --with setcap")
  capability_rpm=
fi

run "$checks/rpm_test.sh" "$out/$name-1.$native.rpm" "$capability_rpm"
for arch_rpm in "${rpms[@]}"; do
  [[ "$arch_rpm" == *".$native.rpm" || "$arch_rpm" == *.src.rpm ]] || run "$checks/rpm_test.sh" "$arch_rpm"
done
for binary_tarball in "$out/$name"-*-linux.tar.gz; do
  run "$checks/binary_tarball_test.sh" "$binary_tarball"
done

if ((${#failed[@]})); then
  echo "release artefact checks failed: ${failed[*]}"
  exit 1
fi

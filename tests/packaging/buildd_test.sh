#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The source package built as Debian's build daemons build it, for one
# release, then checked with that release's own tools:
#
# - a fresh chroot of the release (mmdebstrap --variant=buildd, kept as a
#   tarball under CACHE for the day), in which root installs the build
#   requirements that the .dsc names and nothing else;
# - the build from the .dsc alone, with its tests, by an ordinary user of
#   the chroot that holds no capability: inside a chroot the kernel refuses
#   the user namespace that some of the tests would make, as on a buildd;
# - that release's lintian, run inside the chroot, on the .changes;
# - piuparts (install, remove, purge in a fresh chroot of the release);
# - the autopkgtest, in a fresh chroot of the release (autopkgtest's
#   unshare runner).
#
#   bash tests/packaging/buildd_test.sh RELEASE DSC FOLDER [CACHE]
#
# FOLDER is made anew; the packages and the logs stay there. CACHE is
# /var/cache/tavik-serial-buildd by default. Needs root (for the chroot's
# mounts), and the Debian archive. The mirror's sid InRelease may have
# expired, so the chroots do not check its date.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

usage="usage: buildd_test.sh RELEASE DSC FOLDER [CACHE]"
release=${1:?$usage}
dsc=$(realpath "${2:?$usage}")
folder=${3:?$usage}
cache=${4:-/var/cache/tavik-serial-buildd}
mirror=http://deb.debian.org/debian
no_date_check='Acquire::Check-Valid-Until "false"'
builder=builder

echo "== the source package on a $release build daemon ($dsc)"
((EUID == 0)) || skip "needs root to mount what the chroot needs"
command -v mmdebstrap >/dev/null || skip "needs mmdebstrap to make the chroot"

rm -rf "$folder"
mkdir -p "$folder/build" "$cache/archives-$release"
folder=$(realpath "$folder")

# The chroot, made once a day from the day's archive.
# Compressed with gzip, the one compression piuparts unpacks.
today=$(date -u +%Y%m%d)
chroot_tarball="$cache/$release-$today.tar.gz"
if [[ ! -s "$chroot_tarball" ]]; then
  rm -f "$cache/$release"-*.tar.gz
  if ! mmdebstrap --variant=buildd --aptopt="$no_date_check" \
    "$release" "$cache/$release-$today.new.tar.gz" "$mirror" >"$folder/mmdebstrap.log" 2>&1; then
    fail "the $release chroot is made" "$(tail -n 20 "$folder/mmdebstrap.log")"
    rm -f "$cache/$release-$today.new.tar.gz"
    finish
    exit
  fi
  mv "$cache/$release-$today.new.tar.gz" "$chroot_tarball"
fi

# autopkgtest's unshare runner maps the testbed's users onto subordinate
# ids of its caller. A fresh machine gives root none: root gets a range
# of its own for this check, far above those useradd hands out, and loses
# it again at the end (usermod refuses to take a range from a user with
# running processes, so the line goes as it came).
subordinate_ids=root:1879048192:65536
lent_subordinate_ids=()
for file in /etc/subuid /etc/subgid; do
  if ! grep -q '^root:' "$file" 2>/dev/null; then
    echo "$subordinate_ids" >>"$file" && lent_subordinate_ids+=("$file")
  fi
done
give_back_subordinate_ids() {
  ((${#lent_subordinate_ids[@]} == 0)) || sed -i "/^$subordinate_ids\$/d" "${lent_subordinate_ids[@]}"
}

root=$(mktemp -d "${TMPDIR:-/tmp}/tavik-buildd-$release.XXXXXX")
trap 'rm -rf "$root"; give_back_subordinate_ids' EXIT
tar -C "$root" -xzf "$chroot_tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/build"
dcmd cp "$dsc" "$root/build/"

# in_chroot COMMAND...: COMMAND as root in the chroot, in private mount and
# process namespaces, with /proc, /sys (which the tests read the processor
# count from, as a build daemon's chroot has it), the few devices a build
# uses and the day's downloaded packages.
in_chroot() {
  unshare --mount --pid --fork --kill-child --propagation private -- sh -c '
    root=$1 archives=$2; shift 2
    mount -t proc proc "$root/proc" &&
      mount --rbind /sys "$root/sys" &&
      for device in null zero full random urandom tty; do
        touch "$root/dev/$device" && mount --bind "/dev/$device" "$root/dev/$device" || exit
      done &&
      mount -t tmpfs tmpfs "$root/dev/shm" &&
      mount --bind "$archives" "$root/var/cache/apt/archives" &&
      exec chroot "$root" "$@"' sh "$root" "$cache/archives-$release" "$@"
}
# as_builder COMMAND: the shell COMMAND as the chroot's ordinary user, in
# /build, with no capability and a build daemon's environment.
as_builder() {
  in_chroot setpriv --reuid="$builder" --regid="$builder" --init-groups --inh-caps=-all --reset-env \
    -- sh -c "cd /build && $1"
}

# The ordinary user who builds, as a build daemon's chroot has one.
in_chroot useradd --create-home "$builder" && in_chroot chown -R "$builder:" /build || {
  fail "$release: the chroot is set up" "could not add the user $builder"
  finish
  exit
}

name=$(basename "$dsc" .dsc)
if in_chroot sh -c "apt-get update -qq && apt-get build-dep -y -qq /build/$(basename "$dsc")" \
  >"$folder/build-dependencies.log" 2>&1; then
  pass "$release: the build requirements install"
else
  fail "$release: the build requirements install" "$(tail -n 20 "$folder/build-dependencies.log")"
  finish
  exit
fi
start=$SECONDS
if as_builder "dpkg-source -x $name.dsc source && cd source && dpkg-buildpackage -us -uc -b" \
  >"$folder/build.log" 2>&1; then
  pass "$release: built as an ordinary user, with the tests ($((SECONDS - start)) s)"
else
  fail "$release: built as an ordinary user, with the tests" "$(tail -n 40 "$folder/build.log")"
  finish
  exit
fi
# How many tests ran, and why the others could not run there.
grep -E '^skipped: |tests passed' "$folder/build.log" | sed 's/^/       /'
cp "$root"/build/*.deb "$root"/build/*.changes "$root"/build/*.buildinfo "$folder/build/"
dcmd cp "$dsc" "$folder/build/"

# lintian of the release, on the binary and the source package.
in_chroot sh -c 'apt-get install -y -qq lintian' >"$folder/lintian-install.log" 2>&1
changes=$(basename "$(ls "$root"/build/*.changes)")
cp "$dsc" "$root/build/"
report=$(in_chroot lintian --pedantic -I -E --fail-on none "/build/$changes" "/build/$(basename "$dsc")" 2>&1)
judge_lintian_report "$release: lintian $(in_chroot dpkg-query -W -f='${Version}' lintian)" "$report"

deb=$(ls "$folder"/build/tavik-serial_*.deb)
if ! command -v piuparts >/dev/null; then
  skip_part "$release: piuparts is not installed"
# apt's dpkg-preconfigure unpacks the config script of a package that
# asks debconf questions into debconf's own scratch folder, which newer
# releases leave behind, empty, after the purge; bookworm's piuparts does
# not yet know it for debconf's.
elif piuparts --basetgz "$chroot_tarball" --distribution "$release" --mirror "$mirror" --no-check-valid-until \
  --ignore=/var/cache/debconf/tmp.ci/ "$deb" >"$folder/piuparts.log" 2>&1; then
  pass "$release: piuparts"
else
  fail "$release: piuparts" "$(grep -E '^[0-9:]+ (FAIL|ERROR)' "$folder/piuparts.log" | head -n 20; tail -n 20 "$folder/piuparts.log")"
fi

# The chroot keeps no package lists, and autopkgtest installs apt-utils in
# it before it reads any: the lists come first.
if autopkgtest --output-dir "$folder/autopkgtest" --setup-commands='apt-get update' \
  "$deb" "$folder/build/$(basename "$dsc")" \
  -- unshare --tarball "$chroot_tarball" >"$folder/autopkgtest.log" 2>&1; then
  pass "$release: autopkgtest"
else
  fail "$release: autopkgtest" "$(tail -n 30 "$folder/autopkgtest.log")"
fi
grep -hE '^(ok|FAIL|SKIP) ' "$folder"/autopkgtest/*-stdout 2>/dev/null | sed 's/^/       /'
expect_autopkgtest_ran_all "$folder/autopkgtest"
finish

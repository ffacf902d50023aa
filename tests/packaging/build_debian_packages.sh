#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Builds the Debian packages of a release tarball with dpkg-buildpackage,
# for the checks that follow it:
#
#   bash tests/packaging/build_debian_packages.sh TARBALL FOLDER [DPKG-BUILDPACKAGE OPTIONS...]
#
# FOLDER is made anew: the tarball is unpacked in it (FOLDER/tavik-serial-
# VERSION, where the build tree stays), mk-origtargz puts it beside the
# sources as the upstream tarball of the source package (tavik-serial_
# VERSION.orig.tar.gz, the same bytes), and what dpkg-buildpackage writes
# beside the sources is moved to FOLDER/packages. An empty folder
# FOLDER/packages/source-root stands for the source root they were built
# in, for reprotest to take them as its first build ("../*.deb" from it;
# reprotest_test.sh --control-build). dpkg-buildpackage's output is kept
# in FOLDER/build.log, for the check of the tests the build ran.
set -euo pipefail
usage="usage: build_debian_packages.sh TARBALL FOLDER [DPKG-BUILDPACKAGE OPTIONS...]"
tarball=$(realpath "${1:?$usage}")
folder=${2:?$usage}
shift 2

rm -rf "$folder"
mkdir -p "$folder/packages/source-root"
folder=$(realpath "$folder")
tar -C "$folder" -xzf "$tarball"
cd "$folder/$(basename "$tarball" .tar.gz)"
mk-origtargz --copy --directory .. "$tarball"
dpkg-buildpackage -us -uc "$@" 2>&1 | tee "$folder/build.log"
cd - >/dev/null
mv "$folder"/tavik-serial*_* "$folder/packages/"
ls -1 "$folder/packages"

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Builds the source and binary RPMs, the static binary tarballs and the
# Ansible collection's tarball (ansible-galaxy) of a release tarball, with
# the tarball's own scripts, the way a release is made; run in a folder holding only the tarball. The artefacts and their
# SHA256SUMS land in out/, next to a copy of the tarball; the scratch
# folders of both scripts stay inside the folder (tmp/), so that when
# reprotest repeats the build elsewhere their paths vary too.
#
#   bash tests/packaging/build_rpms_and_binary_tarballs.sh TARBALL_NAME
#
# The RPMs skip %check here: the build --with setcap from the source RPM
# runs it. rpmbuild's output is kept in rpmbuild.log, for the check that
# this build compiled no test.
set -euo pipefail
tarball=${1:?usage: build_rpms_and_binary_tarballs.sh TARBALL_NAME}
name=$(basename "$tarball" .tar.gz)

mkdir -p tmp out
export TMPDIR=$PWD/tmp
tar -xzf "$tarball"
cp "$tarball" out/
bash "$name/scripts/make-rpms.sh" out "out/$tarball" -- --nocheck 2>&1 | tee rpmbuild.log
bash "$name/scripts/make-collection-tarball.sh" out "out/$tarball"
bash "$name/scripts/make-binary-tarballs.sh" out "out/$tarball"

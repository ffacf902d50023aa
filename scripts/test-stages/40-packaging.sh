#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release artefacts, each made by its own ecosystem's tool from the
# release tarball of HEAD, and their checks: the checks labelled packaging
# of the release build (cmake/PackagingChecks.cmake, tests/packaging/).
# The release tarball; the Debian source, amd64 and arm64 packages
# (dpkg-buildpackage); the source, x86_64 and aarch64 RPMs (rpmbuild -ta)
# and the static binary tarballs; lintian, rpmlint, the autopkgtest,
# install and run cycles, the capability builds, and reprotest for each.
# They work in build/release/artefacts; two at a time, as most of them
# wait on one core.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset release
test_preset release -L packaging -j "$(nproc)"

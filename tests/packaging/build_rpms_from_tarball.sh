#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Set-up of the RPM checks: the RPMs and static tarballs, built in the
# emptied folder ROOT that holds only a copy of the release tarball.
#
#   build_rpms_from_tarball.sh ROOT TARBALL
set -euo pipefail
root=$1 tarball=$2
rm -rf "$root"
mkdir -p "$root"
cp "$tarball" "$root/"
cd "$root"
exec bash "$(dirname "${BASH_SOURCE[0]}")/build_rpms_and_binary_tarballs.sh" "$(basename "$tarball")"

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Set-up of the capability check: the amd64 package built again from the
# same build with the pkg.tavik-serial.setcap profile.
#
#   build_setcap_debian_package.sh SOURCE_TREE
set -euo pipefail
cd "$1"
exec dpkg-buildpackage -us -uc -b -nc -Ppkg.tavik-serial.setcap

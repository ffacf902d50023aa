#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Set-up of the capability RPM: the source RPM rebuilt --with setcap in
# the emptied top folder TOPDIR, running %check; rpmbuild's output is kept
# in TOPDIR/rpmbuild.log, for the check of the tests %check ran.
#
#   rebuild_setcap_rpm.sh TOPDIR PACKAGER SOURCE_RPM
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/release-artefacts.sh"
rm -rf "$1"
mkdir -p "$1"
rpmbuild --rebuild --nodeps --with setcap --define "_topdir $1" --define "packager $2" \
  "${rpmbuild_reproducible_options[@]}" "$3" 2>&1 | tee "$1/rpmbuild.log"

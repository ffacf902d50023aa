#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The bill of materials of a Debian package's build, dated, as the
# package's build dates it, by its changelog.
#
#   deb_bill_of_materials_test.sh SOURCE_TREE BUILD_TREE DEB
set -euo pipefail
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$1/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
exec bash "$(dirname "${BASH_SOURCE[0]}")/bill_of_materials_test.sh" "$2" "$3"

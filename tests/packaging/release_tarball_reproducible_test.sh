#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release tarball is the same, byte for byte, when a fresh clone of the
# same commit makes it again under reprotest (which builds in a copy of its
# source: a clone holds the commit alone, where the checkout holds its
# builds too).
#
#   release_tarball_reproducible_test.sh CLONE SOURCE_DIR RELEASE_NAME
set -euo pipefail
clone=$1 source_dir=$2 release_name=$3
rm -rf "$clone"
git clone -q --no-hardlinks "$source_dir" "$clone"
git -C "$clone" checkout -q --detach "$(git -C "$source_dir" rev-parse HEAD)"
exec bash "$(dirname "${BASH_SOURCE[0]}")/reprotest_test.sh" "$clone" "bash scripts/make-release-tarball.sh HEAD ." \
  "$release_name.tar.gz"

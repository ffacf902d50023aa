#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Set-up of the packaging checks: the release tarball of HEAD, made by
# scripts/make-release-tarball.sh into the emptied folder of TARBALL.
#
#   make_release_tarball.sh TARBALL
set -euo pipefail
folder=$(dirname "$1")
rm -rf "$folder"
mkdir -p "$folder"
bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/make-release-tarball.sh" HEAD "$folder"

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Every sum that SHA256SUMS in FOLDER lists holds for its file there.
#
#   checksums_test.sh FOLDER
set -euo pipefail
cd "$1"
exec sha256sum --strict -c SHA256SUMS

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release binary, built as it ships (preset release, warnings as
# errors), and its quick checks: its hardening, read with readelf, and that
# it starts (label hardening); its man page and completions against its own
# usage text (docs); every file's licence (licensing).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset release
test_preset release -L 'hardening|docs|licensing'

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release binary, built as it ships (preset release, warnings as
# errors), and its checks labelled hardening: its hardening, read with
# readelf, and that it starts. (Its man page and completions, labelled docs,
# are checked in the packaging stage.)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset release
test_preset release -L hardening

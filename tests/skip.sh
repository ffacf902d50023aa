#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Stands in for a group of script checks that cannot run in this build,
# saying why: registered under the group's name and label, it skips.
#
#   skip.sh REASON
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
skip "$1"

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The whole test suite once more, unit and end-to-end tests alike, with
# everything (the tool's binary included) built with AddressSanitizer and
# UndefinedBehaviorSanitizer and warnings as errors (preset sanitizers);
# only the documentation's dmidecode recipes are left out, as the test
# preset says why.
# Any report ends the process that made it with status 86, so that it
# cannot pass for one of the tool's own statuses (0, 1, 101); leaks end it
# with LeakSanitizer's own status, 23. The test preset sets the options.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset sanitizers
test_preset sanitizers -j "$(nproc)"

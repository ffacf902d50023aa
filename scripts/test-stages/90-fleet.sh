#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The Ansible collection, the checks labelled fleet of the release build
# (cmake/FleetChecks.cmake, tests/fleet/): ansible-test's units,
# integration and offline sanity tests, then the .deb of HEAD installed,
# gathered and removed with the collection on a fleet of containers, each
# with its own real tables, and installed on one of them from a signed apt
# repository of it through the role's repository route. They work in build/release/fleet, which keeps
# the hosts' image for the next run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../presets.sh"
build_preset release
test_preset fleet

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The shipped Prometheus rules as installed: promtool accepts them, and its
# unit tests (rules_test.yml beside this script, which loads the
# repository's copy) see every alert fire where it must and nowhere else.
#
#   bash tests/prometheus/rules_test.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: rules_test.sh BUILD_DIR}
work=$(mktemp -d /tmp/tavik-prometheus-rules.XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

command -v promtool >/dev/null || skip "no promtool (package prometheus)"

echo "== Prometheus rules ($build)"
install_scratch_prefix
expect_success "promtool check rules: the installed rules" promtool check rules "$prefix/$rules_file"
expect_success "the installed rules are the repository's" cmp "$repository_rules" "$prefix/$rules_file"
expect_success "promtool test rules: every alert, firing and not" \
  promtool test rules "$(dirname "${BASH_SOURCE[0]}")/rules_test.yml"
finish

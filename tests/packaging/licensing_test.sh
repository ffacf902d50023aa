#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Every file of the checkout says under which licence it is and whose it
# is (reuse lint), and the licence text at the root is the one reuse
# checks against.
#
#   bash tests/packaging/licensing_test.sh SOURCE_DIR
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
repo=${1:?usage: licensing_test.sh SOURCE_DIR}

echo "== licensing ($repo)"
expect_success "reuse lint" reuse --root "$repo" lint
if cmp -s "$repo/LICENSE" "$repo/LICENSES/Apache-2.0.txt"; then
  pass "LICENSE is the Apache-2.0 text reuse checks against"
else
  fail "LICENSE is the Apache-2.0 text reuse checks against"
fi
expect_equal "no placeholder licence left" "" \
  "$(git -C "$repo" grep -Il -e 'All rights[ ]reserved' -e 'License:[ ]proprietary' -- . ':!LICENSE' ':!LICENSES')"
finish

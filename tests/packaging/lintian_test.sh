#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# lintian, pedantic tags and notes included, has nothing to say about the
# packages of a .changes file (the source package and the binary packages
# it lists) or about single .deb/.dsc files. An override in debian/ silences
# a tag only where it carries a comment saying why; lintian shows unused
# overrides as a tag of their own, so they fail too.
#
#   bash tests/packaging/lintian_test.sh FILE.changes|FILE.deb|FILE.dsc...
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

(($#)) || { echo "usage: lintian_test.sh FILE.changes|FILE.deb|FILE.dsc..." >&2; exit 2; }
for file in "$@"; do
  echo "== lintian ($file)"
  # lintian's own remark that it runs as root is no finding about the package.
  report=$(lintian --pedantic --display-info --display-experimental --fail-on none "$file" 2>&1 |
    grep -v 'running with root privileges')
  expect_equal "lintian --pedantic reports nothing" "" "$report"
done
finish

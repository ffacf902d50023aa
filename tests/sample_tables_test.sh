#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The committed sample tables (tests/sample-tables), which the script checks
# hand to the tool, a package, a container or an emulator, are what
# write-sample-tables writes: the made-up machine of the fixtures, byte for
# byte, and nothing else (beside each file's .license).
#
#   sample_tables_test.sh [EMULATOR...] WRITE_SAMPLE_TABLES
#
# A cross build's writer comes after the emulator that runs it.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
writer=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expect_success "write-sample-tables writes its files" "${writer[@]}" "$work"
written=$(cd "$work" && find . -type f | sort)
committed=$(cd "$sample_tables" && find . -type f ! -name '*.license' | sort)
expect_equal "the same files" "$written" "$committed"
for file in $written; do
  expect_success "$file is the writer's, byte for byte" cmp "$sample_tables/$file" "$work/$file"
done
finish

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The committed sample tables (tests/sample-tables), which the script checks
# hand to the tool, a package or a container, are what write-sample-tables
# writes: the made-up machine of the fixtures, byte for byte.
#
#   sample_tables_test.sh WRITE_SAMPLE_TABLES
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
writer=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expect_success "write-sample-tables writes both files" "$writer" "$work"
for file in smbios_entry_point DMI; do
  expect_success "$file is the writer's, byte for byte" cmp "$sample_tables/$file" "$work/$file"
done
finish

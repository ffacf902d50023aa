#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Every table of the documents, as a Markdown parser reads it: each row has
# as many cells as its table's header. A parser fills a short row with empty
# cells and drops the cells beyond the header's, so a row with a cell too
# many or too few loses its text without a word, and the tests that read
# the quotes of the tables' first cells
# (tests/e2e/documented_messages_test.cpp) would not see it either.
#
#   markdown_tables_test.sh DOCUMENT...
set -uo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/../lib.sh"

# Debian's interpreter, which python3-markdown-it installs into, whatever
# other python3 comes first on the PATH.
python=/usr/bin/python3
"$python" "$here/table_rows.py" /dev/null || skip "no Markdown parser (python3-markdown-it)"
for document in "$@"; do
  wrong=$("$python" "$here/table_rows.py" "$document") || { fail "$document: read by the parser"; continue; }
  if [[ -z "$wrong" ]]; then
    pass "$document: every table row has its header's cells"
  else
    fail "$document: every table row has its header's cells" "$wrong"
  fi
done
finish

#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
"""The rows of a Markdown document's tables whose cell count, as a Markdown
parser reads them, differs from their table's header's, one a line:
"LINE: N cells under a header of M". Exits 3 where no parser is installed.

    table_rows.py DOCUMENT
"""

import sys

try:
    from markdown_it import MarkdownIt
    from markdown_it.rules_block.table import escapedSplit
except ImportError:
    sys.exit(3)


def cell_count(line):
    """A table line's cells, split by the parser's own rule."""
    columns = escapedSplit(line.strip())
    if columns and columns[0] == "":
        columns.pop(0)
    if columns and columns[-1] == "":
        columns.pop()
    return len(columns)


def main(path):
    with open(path, encoding="utf-8") as document:
        text = document.read()
    lines = text.split("\n")
    header = None
    for token in MarkdownIt("commonmark").enable("table").parse(text):
        if token.type == "thead_open":
            header = None
        elif token.type == "tr_open":
            line = token.map[0]
            count = cell_count(lines[line])
            if header is None:
                header = count
            elif count != header:
                print(f"{line + 1}: {count} cells under a header of {header}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

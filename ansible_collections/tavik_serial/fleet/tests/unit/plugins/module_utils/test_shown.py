# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import pytest

from ansible_collections.tavik_serial.fleet.plugins.module_utils.shown import shown


@pytest.mark.parametrize('raw, escaped', [
    (b'Error: DMI: missing base board', 'Error: DMI: missing base board'),
    # Every C0 control, ESC among them, DEL and the C1 controls.
    (b'\x00\x01\x07\x08\x1b\x1f', '\\x00\\x01\\x07\\x08\\x1b\\x1f'),
    (b'\n\r\t', '\\n\\r\\t'),
    (b'\x7f', '\\x7f'),
    (u'\u0080\u009b\u009f'.encode('utf-8'), '\\u0080\\u009b\\u009f'),
    # The backslash, so that an escape cannot be printed as text.
    (b'\\x1b', '\\\\x1b'),
    # Bytes that are not UTF-8, each on its own.
    (b'\xff\xc3(', '\\xff\\xc3('),
    # Printable text beyond ASCII stays as it is.
    (u'\u00e9 \u00a0 \u20ac'.encode('utf-8'), u'\u00e9 \u00a0 \u20ac'),
])
def test_controls_backslashes_and_bytes_are_escaped(raw, escaped):
    assert shown(raw) == escaped
    assert shown(raw.decode('utf-8', 'surrogateescape')) == escaped

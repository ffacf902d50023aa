# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
"""Text from a host's tool, made safe to show on the controller's console."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

# A replaced or broken tool may print terminal controls (ESC sequences that
# set the title or clear the screen, carriage returns and new lines that
# forge Ansible's own lines) or bytes that are not UTF-8. Shown, each is an
# escape; the backslash itself too, so that no escape can be faked.
NAMED_ESCAPES = {'\\': '\\\\', '\n': '\\n', '\r': '\\r', '\t': '\\t'}


def is_control(character):
    """C0 controls, DEL and the C1 controls, which terminals also obey."""
    code = ord(character)
    return code < 0x20 or 0x7f <= code < 0xa0


def shown_character(character):
    if character in NAMED_ESCAPES:
        return NAMED_ESCAPES[character]
    code = ord(character)
    # Bytes that were not UTF-8, as surrogateescape decoded them.
    if 0xdc80 <= code <= 0xdcff:
        return '\\x%02x' % (code - 0xdc00)
    if is_control(character):
        return '\\x%02x' % code if code < 0x80 else '\\u%04x' % code
    return character


def shown(text):
    """TEXT (str, or bytes as the tool wrote them) with every control
    character, backslash and byte that is not UTF-8 escaped."""
    if isinstance(text, bytes):
        text = text.decode('utf-8', 'surrogateescape')
    return ''.join(shown_character(character) for character in text)

# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
"""The vendor report that ``tavik-serial -r`` prints, read back exactly."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import re

from ansible_collections.tavik_serial.fleet.plugins.module_utils.shown import shown

# The only text the report may be: three lines, in this order, nothing
# before, between or after them. hid is empty when the machine's identity
# cannot be taken; the digest and the UUID are 32 upper-case hexadecimal
# digits; PROC is a count in decimal, without leading zeros.
REPORT_PATTERN = re.compile(
    r'hid = "(?P<hid>(?:[0-9A-F]{32})?)"\n'
    r'system_uuid = "(?P<system_uuid>[0-9A-F]{32})"\n'
    r'PROC = (?P<PROC>0|[1-9][0-9]*)\n\Z'
)


class ReportError(ValueError):
    """The text is not a whole vendor report."""


def parse_report(text):
    """Returns the report's three values (hid, system_uuid, PROC) as the
    text printed them, or raises ReportError: a text that is not exactly a
    report gives no value at all, never some of them."""
    match = REPORT_PATTERN.match(text)
    if match is None:
        raise ReportError('not a tavik-serial report: "%s"' % shown(text))
    return match.groupdict()

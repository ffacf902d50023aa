# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import pytest

from ansible_collections.tavik_serial.fleet.plugins.module_utils.report import ReportError, parse_report

SERIAL = '6DD5E9585B764438CBBE08713D32F604'
UUID = '00020003000400050006000700080009'
REPORT = 'hid = "%s"\nsystem_uuid = "%s"\nPROC = 8\n' % (SERIAL, UUID)


@pytest.mark.parametrize('text, values', [
    (REPORT, dict(hid=SERIAL, system_uuid=UUID, PROC='8')),
    ('hid = ""\nsystem_uuid = "%s"\nPROC = 2\n' % UUID, dict(hid='', system_uuid=UUID, PROC='2')),
    ('hid = "%s"\nsystem_uuid = "%s"\nPROC = 1024\n' % (SERIAL, UUID), dict(hid=SERIAL, system_uuid=UUID, PROC='1024')),
])
def test_a_report_gives_its_values_as_printed(text, values):
    assert parse_report(text) == values


@pytest.mark.parametrize('text', [
    '',
    # Cut short: a failed UUID or CPU count leaves the lines before it.
    'hid = "%s"\n' % SERIAL,
    'hid = "%s"\nsystem_uuid = "%s"\n' % (SERIAL, UUID),
    REPORT[:-1],
    # Anything before, between or after the three lines.
    REPORT + '\n',
    REPORT + 'PROC = 8\n',
    '\n' + REPORT,
    REPORT.replace('\nsystem_uuid', '\n\nsystem_uuid'),
    REPORT.replace('\n', '\r\n'),
    # Keys, spacing and quotes other than the tool's.
    REPORT.replace('PROC', 'proc'),
    REPORT.replace('hid = ', 'hid= '),
    REPORT.replace('PROC = 8', 'PROC = "8"'),
    REPORT.replace('"%s"' % UUID, UUID),
    # Lines out of order.
    'system_uuid = "%s"\nhid = "%s"\nPROC = 8\n' % (UUID, SERIAL),
    # Values the tool never prints.
    REPORT.replace(SERIAL, SERIAL.lower()),
    REPORT.replace(SERIAL, SERIAL[:-1]),
    REPORT.replace(SERIAL, SERIAL + '0'),
    REPORT.replace(UUID, ''),
    REPORT.replace(UUID, '00020003-0004-0005-0006-000700080009'),
    REPORT.replace('PROC = 8', 'PROC = 08'),
    REPORT.replace('PROC = 8', 'PROC = -8'),
    REPORT.replace('PROC = 8', 'PROC = '),
    REPORT.replace('PROC = 8', 'PROC = \u0668'),
])
def test_anything_else_gives_no_value(text):
    with pytest.raises(ReportError):
        parse_report(text)

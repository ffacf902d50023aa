# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible_collections.tavik_serial.fleet.plugins.filter.vendor_report import vendor_report

PLACEHOLDER = '6DD5E9585B764438CBBE08713D32F604'
PLACEHOLDER_UUID = '00020003000400050006000700080009'


def gathered(hid, system_uuid, proc='4', **extra):
    result = dict(changed=False, rc=0, stderr='', ansible_facts=dict(tavik_serial=dict(hid=hid, system_uuid=system_uuid, PROC=proc)))
    result.update(extra)
    return result


RESULTS = {
    'web2': gathered(PLACEHOLDER, PLACEHOLDER_UUID),
    'web1': gathered(PLACEHOLDER, PLACEHOLDER_UUID, '8'),
    'db1': gathered('E70FC5699FE6D4E93BCA9CCAC809CB77', '4C5A0211930E47B8A61D007C2FE95831'),
    'old1': gathered('', '44454C4C008E10308045804FC0595942', '2', reason='Error: DMI: missing base board'),
    'vm1': gathered('', '564DE2C3C3C0E1E24622554DC5EB6BA1', '2', reason='Error: DMI: missing chassis/enclosure'),
    'bare': dict(failed=True, msg='tavik-serial is not installed on this host', changed=False),
    'locked': dict(failed=True, msg='tavik-serial -r failed with status 1: ...', rc=1, stderr='Error: ...\n'),
    # The module never ran: the cause is in what the host printed instead.
    'nosudo': dict(failed=True, msg='MODULE FAILURE\nSee stdout/stderr for the exact error', rc=127,
                   module_stdout='/bin/sh: 1: sudo: not found\n', module_stderr='', changed=False, _ansible_no_log=False),
    'noisy': dict(failed=True, msg='MODULE FAILURE', module_stdout='x' * 5000, module_stderr='', rc=1),
    'down': dict(unreachable=True, msg='Failed to connect to the host via ssh', changed=False),
    'never': {},
}


def test_every_gathered_host_has_its_record_as_printed():
    assert vendor_report(RESULTS)['hosts'] == [
        dict(host='db1', hid='E70FC5699FE6D4E93BCA9CCAC809CB77', system_uuid='4C5A0211930E47B8A61D007C2FE95831', PROC='4'),
        dict(host='old1', hid='', system_uuid='44454C4C008E10308045804FC0595942', PROC='2'),
        dict(host='vm1', hid='', system_uuid='564DE2C3C3C0E1E24622554DC5EB6BA1', PROC='2'),
        dict(host='web1', hid=PLACEHOLDER, system_uuid=PLACEHOLDER_UUID, PROC='8'),
        dict(host='web2', hid=PLACEHOLDER, system_uuid=PLACEHOLDER_UUID, PROC='4'),
    ]


def test_the_summary_lists_what_the_vendor_must_know():
    assert vendor_report(RESULTS)['summary'] == dict(
        empty_hid=[
            dict(host='old1', reason='Error: DMI: missing base board'),
            dict(host='vm1', reason='Error: DMI: missing chassis/enclosure'),
        ],
        # Two empty hid values are no shared serial.
        shared_hid=[dict(value=PLACEHOLDER, hosts=['web1', 'web2'])],
        shared_system_uuid=[dict(value=PLACEHOLDER_UUID, hosts=['web1', 'web2'])],
        failed=[
            dict(host='bare', msg='tavik-serial is not installed on this host'),
            dict(host='locked', msg='tavik-serial -r failed with status 1: ...', rc=1, stderr='Error: ...\n'),
            dict(host='never', msg='not gathered: the host ran no report'),
            # Each text cut, saying how much is left out.
            dict(host='noisy', msg='MODULE FAILURE', rc=1, module_stdout='x' * 2048 + '... (2952 more characters)', module_stderr=''),
            dict(host='nosudo', msg='MODULE FAILURE\nSee stdout/stderr for the exact error', rc=127,
                 module_stdout='/bin/sh: 1: sudo: not found\n', module_stderr=''),
        ],
        unreachable=[dict(host='down', msg='Failed to connect to the host via ssh')],
    )


def test_an_empty_fleet_gives_empty_lists():
    assert vendor_report({}) == dict(hosts=[], summary=dict(empty_hid=[], shared_hid=[], shared_system_uuid=[], failed=[], unreachable=[]))

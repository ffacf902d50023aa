# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
name: vendor_report
short_description: A fleet's vendor reports and what the vendor must know about them
version_added: 1.5.3
description:
  - Given each host's registered result of M(tavik_serial.fleet.report_facts), makes the file for the vendor.
  - C(hosts) holds one record per gathered host, its name and its three values as the tool printed them.
  - C(summary) lists the hosts whose C(hid) is empty (with the reason), the C(hid) and C(system_uuid) values that several hosts share, and the hosts that failed or could not be reached.
  - A failed host keeps what Ansible returned about the failure (C(msg), C(rc), C(stdout), C(stderr), C(module_stdout), C(module_stderr)), each cut to 2048 characters.
author:
  - The tavik-serial authors
options:
  _input:
    description: Each host's name and its registered result (an empty one for a host that was never run).
    type: dict
    required: true
'''

EXAMPLES = r'''
- name: Write the file for the vendor
  ansible.builtin.copy:
    content: "{{ results | tavik_serial.fleet.vendor_report | to_nice_json }}"
    dest: /srv/fleet.json
    mode: '0600'
  delegate_to: localhost
'''

RETURN = r'''
_value:
  description: The records (C(hosts)) and the C(summary).
  type: dict
'''

REPORT_KEYS = ('hid', 'system_uuid', 'PROC')


def record_of(host, result):
    facts = (result.get('ansible_facts') or {}).get('tavik_serial')
    if result.get('failed') or result.get('unreachable') or not facts:
        return None
    record = dict(host=host)
    record.update((key, facts[key]) for key in REPORT_KEYS)
    return record


# What Ansible returns about a failure: the module's own words, and, when
# the module itself could not run (sudo or Python missing, say), what the
# host printed instead, where the cause usually is.
FAILURE_KEYS = ('msg', 'rc', 'stdout', 'stderr', 'module_stdout', 'module_stderr')

# A host's words are kept up to this many characters each, so that no host
# can swell the file; the module bounds the tool's, not Ansible's own.
FAILURE_TEXT_LIMIT = 2048


def bounded(value):
    if not isinstance(value, str) or len(value) <= FAILURE_TEXT_LIMIT:
        return value
    return '%s... (%d more characters)' % (value[:FAILURE_TEXT_LIMIT], len(value) - FAILURE_TEXT_LIMIT)


def failure_of(host, result):
    failure = dict(host=host, msg='not gathered: the host ran no report')
    failure.update((key, bounded(result[key])) for key in FAILURE_KEYS if key in result)
    return failure


def shared(records, key):
    """The values of KEY that more than one host reports, each with its
    hosts; an empty hid is no value, and is listed on its own."""
    hosts_by_value = {}
    for record in records:
        if record[key]:
            hosts_by_value.setdefault(record[key], []).append(record['host'])
    return [dict(value=value, hosts=hosts) for value, hosts in sorted(hosts_by_value.items()) if len(hosts) > 1]


def vendor_report(results):
    records, empty_hid, failed, unreachable = [], [], [], []
    for host in sorted(results):
        result = results[host] or {}
        record = record_of(host, result)
        if record is not None:
            records.append(record)
            if record['hid'] == '':
                empty_hid.append(dict(host=host, reason=result.get('reason', '')))
        elif result.get('unreachable'):
            unreachable.append(dict(host=host, msg=result.get('msg', '')))
        else:
            failed.append(failure_of(host, result))
    summary = dict(
        empty_hid=empty_hid,
        shared_hid=shared(records, 'hid'),
        shared_system_uuid=shared(records, 'system_uuid'),
        failed=failed,
        unreachable=unreachable,
    )
    return dict(hosts=records, summary=summary)


class FilterModule(object):
    def filters(self):
        return dict(vendor_report=vendor_report)

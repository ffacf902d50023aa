#!/usr/bin/python
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: report_facts
short_description: The host's tavik-serial vendor report, as facts
version_added: 1.5.3
description:
  - Runs C(tavik-serial -r) on the managed host and returns its three values (C(hid), C(system_uuid), C(PROC)) as the tool printed them, under the fact C(tavik_serial).
  - An empty C(hid) is a warning that names the host (as it names itself) and carries the tool's own reason, which a run of C(tavik-serial) without options prints on standard error.
  - A failed run fails the task with the tool's exit status and standard error; output that is not exactly a report fails it too, and no value is returned then.
  - It reads at most 4096 bytes of each of the tool's standard output and standard error; a tool that prints more is stopped and the task fails, saying so.
  - Output that is not UTF-8 fails the task. Everything it shows or returns of the tool's output has each control character (C0, DEL, C1, ESC among them), each backslash and each byte that is not UTF-8 escaped (C(\n), C(\x1b), C(\u009b), C(\xff), C(\\)), so that no host can drive the controller's terminal.
  - The firmware tables are readable by root only, so the module needs C(become), or the capability that the role M(tavik_serial.fleet.install) grants when asked; where the Debian package granted it, the login user must be a member of the group C(tavik-serial), which the task's message says when the tool cannot be run at all.
  - It reads the tables and changes nothing on the host.
author:
  - The tavik-serial authors
options:
  executable:
    description:
      - The tavik-serial program to run.
      - By default the one found in C(PATH) or in C(/usr/local/bin), where the static tarball installs it.
    type: path
extends_documentation_fragment: []
attributes:
  check_mode:
    support: full
    description: It changes nothing, so it runs in check mode as in any other.
  diff_mode:
    support: none
    description: It changes nothing to show.
  facts:
    support: full
    description: Its result is facts.
notes:
  - Install the tool with the role M(tavik_serial.fleet.install), or from the release's C(.deb), RPM or static tarball.
seealso:
  - name: The collection's guide
    description: How to gather a fleet's reports for the vendor.
    link: https://tavik-serial.example/
'''

EXAMPLES = r'''
- name: Read the vendor report
  tavik_serial.fleet.report_facts:
  become: true

- name: Show it
  ansible.builtin.debug:
    msg: '{{ ansible_facts.tavik_serial.hid }} {{ ansible_facts.tavik_serial.system_uuid }} {{ ansible_facts.tavik_serial.PROC }}'
'''

RETURN = r'''
ansible_facts:
  description: The facts.
  returned: success
  type: complex
  contains:
    tavik_serial:
      description: The report's three values, each the text the tool printed.
      returned: success
      type: complex
      contains:
        hid:
          description: The machine serial number, 32 upper-case hexadecimal digits, or empty.
          type: str
          sample: 6DD5E9585B764438CBBE08713D32F604
        system_uuid:
          description: The firmware's system UUID, 32 upper-case hexadecimal digits in stored order.
          type: str
          sample: 00020003000400050006000700080009
        PROC:
          description: The number of logical CPUs, in decimal, as printed.
          type: str
          sample: '8'
reason:
  description: Why C(hid) is empty, as the tool says it on standard error, escaped as above.
  returned: when hid is empty
  type: str
  sample: 'Error: DMI: missing base board'
rc:
  description: The report's exit status.
  returned: always, once the tool ran
  type: int
  sample: 0
stderr:
  description: What the report wrote on standard error, escaped as above.
  returned: always, once the tool ran
  type: str
  sample: ''
stdout:
  description: What the report wrote on standard output, when it is not a report, escaped as above.
  returned: failure
  type: str
  sample: ''
'''

import errno
import os
import platform

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.tavik_serial.fleet.plugins.module_utils.bounded_run import OUTPUT_LIMIT, OutputTooLong, run_bounded
from ansible_collections.tavik_serial.fleet.plugins.module_utils.report import ReportError, parse_report
from ansible_collections.tavik_serial.fleet.plugins.module_utils.shown import shown

TOOL = 'tavik-serial'

# Where the static tarball puts the tool, which a root PATH may lack.
EXTRA_DIRS = ['/usr/local/bin']

NOT_INSTALLED = (
    'tavik-serial is not installed on this host (not in PATH nor in /usr/local/bin): '
    'install it with the role tavik_serial.fleet.install, or from the release: '
    'the .deb with apt, the RPM with dnf or zypper, or the static tarball unpacked into /usr/local'
)

NOT_PRIVILEGED = (
    'tavik-serial may not read the firmware tables, which are readable by root only: '
    'run this task with become: true, or grant the tool its capability '
    '(the role tavik_serial.fleet.install with tavik_serial_capability: true)'
)

# The Debian package grants the capability only to a binary that root and
# the group tavik-serial alone may run.
NOT_A_MEMBER = (
    '%s may not be run by this user (%s): where the capability is granted, only root and '
    'the members of the group tavik-serial may run it; add the user to that group (the role '
    'tavik_serial.fleet.install with tavik_serial_capability_users), or run this task with become: true'
)

PERMISSION_DENIED = 'Permission denied (os error 13)'


def command_line(arguments):
    return ' '.join([TOOL] + list(arguments))


def run_tool(module, executable, *arguments):
    """The tool's status, standard output and standard error, as text; the
    task fails when the tool cannot be run, prints too much or prints
    anything that is not UTF-8."""
    try:
        rc, stdout, stderr = run_bounded([executable] + list(arguments))
    except OutputTooLong as error:
        module.fail_json(msg='%s printed more than %d bytes on %s, and was stopped: it is not tavik-serial, or it is broken'
                         % (command_line(arguments), OUTPUT_LIMIT, error.stream_name))
    except OSError as error:
        if error.errno in (errno.EACCES, errno.EPERM):
            module.fail_json(msg=NOT_A_MEMBER % (shown(executable), shown(error.strerror or str(error))))
        module.fail_json(msg='%s could not be started: %s' % (shown(executable), shown(str(error))))
    try:
        return rc, stdout.decode('utf-8'), stderr.decode('utf-8')
    except UnicodeDecodeError:
        module.fail_json(msg='%s wrote bytes that are not UTF-8 (shown escaped in stdout and stderr)' % command_line(arguments),
                         rc=rc, stdout=shown(stdout), stderr=shown(stderr))


def empty_hid_reason(module, executable):
    """The report leaves hid empty without saying why; a run without options
    (the serial number alone) fails with the reason on standard error."""
    rc, dummy, stderr = run_tool(module, executable)
    reason = stderr.strip()
    if rc == 0 or not reason:
        return 'tavik-serial gave no reason'
    return shown(reason)


def main():
    module = AnsibleModule(
        argument_spec=dict(executable=dict(type='path')),
        supports_check_mode=True,
    )
    executable = module.params['executable'] or module.get_bin_path(TOOL, opt_dirs=EXTRA_DIRS)
    if not executable or not os.path.isfile(executable):
        module.fail_json(msg=NOT_INSTALLED)

    rc, stdout, stderr = run_tool(module, executable, '-r')
    if rc != 0:
        msg = 'tavik-serial -r failed with status %d: %s' % (rc, shown(stderr.strip()))
        if PERMISSION_DENIED in stderr:
            msg = NOT_PRIVILEGED + '; ' + msg
        module.fail_json(msg=msg, rc=rc, stderr=shown(stderr), stdout=shown(stdout))
    try:
        values = parse_report(stdout)
    except ReportError as error:
        module.fail_json(msg=str(error), rc=rc, stderr=shown(stderr), stdout=shown(stdout))

    result = dict(changed=False, rc=rc, stderr=shown(stderr), ansible_facts=dict(tavik_serial=values))
    # Ansible shows a module's warnings without the host; the host's own
    # name tells the console's reader which one it is.
    host = shown(platform.node())
    if values['hid'] == '':
        result['reason'] = empty_hid_reason(module, executable)
        module.warn('tavik-serial on %s reports an empty hid: %s' % (host, result['reason']))
    elif stderr:
        module.warn('tavik-serial -r on %s wrote on standard error: %s' % (host, shown(stderr.strip())))
    module.exit_json(**result)


if __name__ == '__main__':
    main()

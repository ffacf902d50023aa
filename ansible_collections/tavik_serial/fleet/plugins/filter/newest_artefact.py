# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
name: newest_artefact
short_description: The release artefact of the highest version among paths
version_added: 1.5.3
description:
  - Given paths of the release's artefacts (C(tavik-serial_VERSION_ARCH.deb), C(tavik-serial-VERSION-RELEASE.ARCH.rpm), C(tavik-serial-VERSION-ARCH-linux.tar.gz)), returns the one of the highest version and that version, or empty strings when none is named so.
  - Versions are compared as dpkg compares them (C(1.5.10) after C(1.5.9), C(1.6~rc1) before C(1.6)); the RPM's release is compared as a Debian revision.
author:
  - The tavik-serial authors
options:
  _input:
    description: The artefacts' paths.
    type: list
    elements: path
    required: true
'''

EXAMPLES = r'''
- name: The newest Debian package of the folder
  ansible.builtin.set_fact:
    package: "{{ (query('ansible.builtin.fileglob', '/srv/release/tavik-serial_*_amd64.deb') | tavik_serial.fleet.newest_artefact).path }}"
'''

RETURN = r'''
_value:
  description: The artefact of the highest version.
  type: dict
  contains:
    path:
      description: Its path, or an empty string.
      type: path
    version:
      description: The version its name carries (for the RPM, version and release), or an empty string.
      type: str
'''

import functools
import os
import re

# How each kind of artefact names its version.
ARTEFACT_NAMES = (
    re.compile(r'tavik-serial_(?P<version>[0-9][^_]*)_[^_]+\.deb\Z'),
    re.compile(r'tavik-serial-(?P<version>[0-9][^-]*-[^-]+)\.[^.]+\.rpm\Z'),
    re.compile(r'tavik-serial-(?P<version>[0-9][^-]*)-[^-]+-linux\.tar\.gz\Z'),
)


def artefact_version(path):
    """The version the artefact's name carries, or None."""
    for pattern in ARTEFACT_NAMES:
        match = pattern.match(os.path.basename(path))
        if match:
            return match.group('version')
    return None


def character_order(text, index):
    """dpkg's weight of a character outside a run of digits: the end and
    digits 0, the tilde before everything, letters before other marks."""
    if index >= len(text) or text[index].isdigit():
        return 0
    character = text[index]
    if character == '~':
        return -1
    if character.isalpha():
        return ord(character)
    return ord(character) + 256


def compare_part(left, right):
    """dpkg's comparison of two upstream versions or two revisions:
    alternately the non-digit runs, by character, and the digit runs, by
    value."""
    i = j = 0
    while i < len(left) or j < len(right):
        while (i < len(left) and not left[i].isdigit()) or (j < len(right) and not right[j].isdigit()):
            difference = character_order(left, i) - character_order(right, j)
            if difference:
                return difference
            i += 1
            j += 1
        start_i, start_j = i, j
        while i < len(left) and left[i].isdigit():
            i += 1
        while j < len(right) and right[j].isdigit():
            j += 1
        difference = int(left[start_i:i] or '0') - int(right[start_j:j] or '0')
        if difference:
            return difference
    return 0


def split_version(version):
    epoch, colon, rest = version.partition(':')
    if not colon:
        epoch, rest = '0', version
    upstream, dash, revision = rest.rpartition('-')
    if not dash:
        upstream, revision = rest, ''
    return int(epoch or '0'), upstream, revision


def compare_versions(left, right):
    left_epoch, left_upstream, left_revision = split_version(left)
    right_epoch, right_upstream, right_revision = split_version(right)
    if left_epoch != right_epoch:
        return left_epoch - right_epoch
    return compare_part(left_upstream, right_upstream) or compare_part(left_revision, right_revision)


def newest_artefact(paths):
    named = [(artefact_version(path), path) for path in paths]
    named = [(version, path) for version, path in named if version is not None]
    if not named:
        return dict(path='', version='')
    by_version = functools.cmp_to_key(lambda left, right: compare_versions(left[0], right[0]))
    version, path = max(named, key=by_version)
    return dict(path=path, version=version)


class FilterModule(object):
    def filters(self):
        return dict(newest_artefact=newest_artefact)

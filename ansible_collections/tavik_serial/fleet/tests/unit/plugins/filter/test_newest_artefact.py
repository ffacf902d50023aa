# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import pytest

from ansible_collections.tavik_serial.fleet.plugins.filter.newest_artefact import compare_versions, newest_artefact


# Each pair in dpkg's order, older first (dpkg --compare-versions OLDER lt NEWER).
@pytest.mark.parametrize('older, newer', [
    ('1.5.9', '1.5.10'),
    ('1.5.10', '1.6'),
    ('1.6~rc1', '1.6'),
    ('1.6', '1.6.0'),
    ('1.6a', '1.6+'),
    ('1.6-1', '1.6-2'),
    ('1.6-9', '1.6-10'),
    ('1.6-1', '1.6.1-1'),
    ('2.0', '1:0.1'),
    ('1.5.3-1.el9', '1.5.3-2.el9'),
])
def test_versions_compare_as_dpkg_compares_them(older, newer):
    assert compare_versions(older, newer) < 0
    assert compare_versions(newer, older) > 0
    assert compare_versions(older, older) == 0


@pytest.mark.parametrize('paths, newest', [
    (['/r/tavik-serial_1.5.9-1_amd64.deb', '/r/tavik-serial_1.5.10-1_amd64.deb', '/r/tavik-serial_1.5.2-1_amd64.deb'],
     dict(path='/r/tavik-serial_1.5.10-1_amd64.deb', version='1.5.10-1')),
    (['/r/tavik-serial-1.5.10-1.x86_64.rpm', '/r/tavik-serial-1.5.9-3.x86_64.rpm'],
     dict(path='/r/tavik-serial-1.5.10-1.x86_64.rpm', version='1.5.10-1')),
    (['/r/tavik-serial-1.6~rc1-x86_64-linux.tar.gz', '/r/tavik-serial-1.5.10-x86_64-linux.tar.gz', '/r/tavik-serial-1.6-x86_64-linux.tar.gz'],
     dict(path='/r/tavik-serial-1.6-x86_64-linux.tar.gz', version='1.6')),
    # Names that carry no version of the tool are not artefacts.
    (['/r/tavik-serial-dbgsym_9.9_amd64.deb', '/r/tavik-serial_latest_amd64.deb', '/r/tavik-serial_1.0_amd64.deb'],
     dict(path='/r/tavik-serial_1.0_amd64.deb', version='1.0')),
    ([], dict(path='', version='')),
])
def test_the_newest_artefact_is_the_highest_version(paths, newest):
    assert newest_artefact(paths) == newest

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The collection's own tests with ansible-test: units (the report's
# parsing, the file for the vendor), integration (the module with
# stand-ins for the tool) and the sanity tests that run offline.
# The sanity tests left out install their pinned tools from PyPI into a
# virtual environment of their own, which no machine without PyPI can make;
# ansible-doc, which one of them runs, is run here directly on every
# plugin and the role instead, and yamllint (Debian's) on every YAML file.
#
#   collection_test.sh REPO
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
repo=${1:?usage: collection_test.sh REPO}
collection="$repo/ansible_collections/tavik_serial/fleet"
needs_pypi=(ansible-doc import pep8 pylint runtime-metadata validate-modules yamllint)

command -v ansible-test >/dev/null || skip "ansible-test is not installed (ansible-core)"
python=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
export ANSIBLE_COLLECTIONS_PATH=$repo

cd "$collection" || exit 1
expect_success "ansible-test units" ansible-test units --local --python "$python"
expect_success "ansible-test integration" ansible-test integration --local --python "$python"
expect_success "ansible-test sanity, every test but ${needs_pypi[*]}" \
  ansible-test sanity --local --python "$python" "${needs_pypi[@]/#/--skip-test=}"
for plugin in module:tavik_serial.fleet.report_facts filter:tavik_serial.fleet.vendor_report filter:tavik_serial.fleet.newest_artefact \
  role:tavik_serial.fleet.install; do
  expect_success "ansible-doc ${plugin#*:}" ansible-doc -t "${plugin%%:*}" "${plugin#*:}"
done
expect_success "yamllint" yamllint -s -d '{extends: default, rules: {line-length: {max: 160}, truthy: {check-keys: false}}}' .
expect_equal "the collection's version is the project's" \
  "$(sed -n 's/^project(tavik-serial VERSION \([0-9.]*\) .*/\1/p' "$repo/CMakeLists.txt")" \
  "$(sed -n 's/^version: //p' galaxy.yml)"
finish

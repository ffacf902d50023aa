#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Builds something twice with Debian's reprotest, the second time with
# everything varied that a build must not depend on, and fails when the
# artefacts differ; diffoscope's report of the difference is then printed
# (and kept in the store folder). Any package format's build can use it.
#
#   bash tests/packaging/reprotest_test.sh SOURCE_ROOT BUILD_COMMAND ARTEFACTS [STORE_DIR]
#
# SOURCE_ROOT  the folder reprotest copies and builds in (its own copy,
#              under a path of its choosing);
# BUILD_COMMAND a shell command run in that copy;
# ARTEFACTS    the artefacts to compare, a shell pattern relative to the
#              copy;
# STORE_DIR    where reprotest keeps the artefacts of the first build
#              (STORE_DIR/control/, under their paths in the copy) and, on a
#              difference, the second's and diffoscope's report; must be
#              absent or empty. Default: a temporary folder, removed
#              afterwards.
#
# Varied: build path, time, time zone, locale, umask, environment, home,
# kernel, CPU count, ASLR, domain and host name, file ordering
# (disorderfs) and the executable path. Runs on this machine (reprotest's
# null server) as root, which the domain and host name (a UTS namespace)
# and disorderfs need.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

usage="usage: reprotest_test.sh SOURCE_ROOT BUILD_COMMAND ARTEFACTS [STORE_DIR]"
source_root=$(realpath "${1:?$usage}")
build_command=${2:?$usage}
artefacts=${3:?$usage}
store=${4:-}

echo "== reprotest: $build_command ($source_root: $artefacts)"
if [[ -z "$store" ]]; then
  store=$(mktemp -d /tmp/tavik-reprotest.XXXXXX)
  trap 'rm -rf "$store"' EXIT
fi

variations=-all,+environment,+build_path,+kernel,+aslr,+num_cpus,+time,+fileordering,+domain_host
variations+=,+home,+locales,+exec_path,+timezone,+umask
if reprotest --verbosity 1 --vary="$variations" --store-dir "$store" \
  -c "$build_command" "$source_root" "$artefacts" -- null; then
  pass "the artefacts are the same, every variation applied"
  (cd "$store/control" && find . -type f -printf '%P\n' | LC_ALL=C sort | sed 's/^/       /')
else
  fail "the artefacts are the same, every variation applied" \
    "diffoscope's report is above and in $store"
fi
finish

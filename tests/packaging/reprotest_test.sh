#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Builds something twice with Debian's reprotest, the second time with
# everything varied that a build must not depend on, and fails when the
# artefacts differ; diffoscope's report of the difference is then printed
# (and kept in the store folder); the builds' own output is kept there
# too, and shown in part when a build fails. Any package format's build can use it.
#
#   bash tests/packaging/reprotest_test.sh [--control-build DIR]
#        SOURCE_ROOT BUILD_COMMAND ARTEFACTS [STORE_DIR]
#
# --control-build DIR  the source root of a build already made: the files
#              ARTEFACTS names relative to it stand for reprotest's first
#              build, which it then compares its varied build with instead
#              of building twice;
# SOURCE_ROOT  the folder reprotest copies and builds in (its own copy,
#              under a path of its choosing); or a release tarball, whose
#              top folder is then the source root, freshly unpacked;
# BUILD_COMMAND a shell command run in that copy;
# ARTEFACTS    the artefacts to compare, a shell pattern relative to the
#              copy ("../*.deb" for what lands beside it);
# STORE_DIR    where reprotest keeps its log (reprotest.log), the
#              artefacts of its first build (control/) and, on a
#              difference, the second's and diffoscope's report
#              (diffoscope.out); must be absent or empty. Default: a
#              temporary folder, removed afterwards.
#
# Varied: build path, time, time zone, locale, umask, environment, home,
# kernel, CPU count, ASLR, domain and host name, file ordering
# (disorderfs) and the executable path. Not the user and group: reprotest
# (0.7.23) switches users with `sudo -h localhost`, which Debian 12's sudo
# refuses ("a remote host may only be specified when listing
# privileges"). Runs on this machine (reprotest's null server) as root.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"

usage="usage: reprotest_test.sh [--control-build DIR] SOURCE_ROOT BUILD_COMMAND ARTEFACTS [STORE_DIR]"
control_root=
while [[ "${1:-}" == --* ]]; do
  case $1 in
    --control-build) control_root=$(realpath "${2:?$usage}"); shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
source_root=$(realpath "${1:?$usage}")
build_command=${2:?$usage}
artefacts=${3:?$usage}
store=${4:-}

echo "== reprotest: $build_command ($source_root: $artefacts)"
if [[ -z "$store" ]]; then
  store=$(mktemp -d /tmp/tavik-reprotest.XXXXXX)
  trap 'rm -rf "$store"' EXIT
fi
mkdir -p "$store" || exit 1
if [[ -f "$source_root" && "$source_root" == *.tar.gz ]]; then
  mkdir "$store/unpacked" && tar -C "$store/unpacked" -xzf "$source_root" || exit 1
  source_root="$store/unpacked/$(basename "$source_root" .tar.gz)"
fi

# reprotest compares the whole folder it keeps of its first build with the
# artefacts of the second: that folder holds the artefacts alone, at their
# places relative to a folder source-root.
control=()
if [[ -n "$control_root" ]]; then
  mkdir -p "$store/control/source-root" || exit 1
  (
    cd "$control_root" || exit 1
    shopt -s nullglob
    found=0
    for artefact in $artefacts; do
      target="$store/control/source-root/$artefact"
      mkdir -p "$(dirname "$target")" && cp "$artefact" "$target" || exit 1
      found=1
    done
    ((found)) || { echo "no artefact of the first build matches $artefacts in $control_root" >&2; exit 1; }
  ) || exit 1
  control=(--control-build "$store/control")
fi

variations=+environment,+build_path,+kernel,+aslr,+num_cpus,+time,+fileordering,+home,+locales,+exec_path,+timezone,+umask,+domain_host,-user_group

name="the artefacts are the same, every variation applied"
if reprotest --verbosity 1 --vary="$variations" --store-dir "$store/reprotest" "${control[@]}" \
  -c "$build_command" "$source_root" "$artefacts" -- null >"$store/reprotest.log" 2>&1; then
  pass "$name"
  sed 's/^/       /' "$store/reprotest/SHA256SUMS" 2>/dev/null
elif [[ -s "$store/reprotest/diffoscope.out" ]]; then
  fail "$name" "diffoscope:" "$(cat "$store/reprotest/diffoscope.out")"
else
  fail "$name" "reprotest failed before comparing; the end of its log:" "$(tail -n 80 "$store/reprotest.log")"
fi

finish

#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The tests a package build ran, read from its log (dpkg-buildpackage's or
# rpmbuild's output):
#
#   package_build_tests_test.sh LOG ran    dh_auto_test or %check ran the
#                                          tests of what the package ships,
#                                          all passed, and none of the checks
#                                          of how the tree builds as a whole
#                                          (a second build, the test programs
#                                          once more as one process each)
#   package_build_tests_test.sh LOG none   a build without its checks
#                                          (nocheck, rpmbuild --nocheck)
#                                          compiled no test at all
#
# Both package builds show each compiler command (ninja -v).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
log=${1:?usage: package_build_tests_test.sh LOG ran|none}
expected=${2:?usage: package_build_tests_test.sh LOG ran|none}
[[ -f $log ]] || { fail "the build's log $log exists"; finish; exit; }

# compiled FOLDER: the compiler commands of the sources under FOLDER of the
# unpacked release (tavik-serial-VERSION).
compiled() {
  grep -cE -- " -c [^ ]*/tavik-serial-[0-9][^/ ]*/$1/[^ ]+\.(c|cpp)( |$)" "$log"
}
sources=$(compiled src)
((sources > 0)) && pass "the log shows the tool's sources compiled ($sources)" ||
  fail "the log shows the tool's sources compiled"

case $expected in
  ran)
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    count=${summary##* }
    if [[ $summary =~ ^100%\ tests\ passed,\ 0\ tests\ failed ]] && ((count > 0)); then
      pass "the build ran $count tests, and all passed"
    else
      fail "the build ran its tests, and all passed" "${summary:-no ctest summary in $log}"
    fi
    whole_tree=$(grep -oE 'Test +#[0-9]+: [^ ]*(-one-shuffled-process|release-build-unix-makefiles|foreign-checkout-revision)' "$log")
    expect_equal "no check of how the tree builds as a whole" "" "$whole_tree"
    ;;
  none)
    expect_equal "no test compiled" 0 "$(compiled '(tests|tools)')"
    grep -qE '% tests passed' "$log" && fail "no test run" || pass "no test run"
    ;;
  *) fail "usage: package_build_tests_test.sh LOG ran|none" ;;
esac
finish

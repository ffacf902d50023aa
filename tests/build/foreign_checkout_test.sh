#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# foreign_checkout_test.sh SOURCE_DIR WORK_DIR
#
# Root builds a checkout that another user owns, as a packager or an
# administrator does with a user's clone: git refuses to read such a
# checkout unless told to trust it ("dubious ownership"), and the version
# line must still name the checkout's commit. The checkout is SOURCE_DIR's
# files as they are (uncommitted changes included), committed to a new
# repository in a fresh WORK_DIR and handed to the user nobody.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

source_dir=$1
work_dir=$2
((EUID == 0)) || skip "root builds another user's checkout here: needs root"
# The machine's own git configuration could trust every folder already.
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
files=$(git -c safe.directory='*' -C "$source_dir" ls-files --cached --others --exclude-standard 2>/dev/null) ||
  skip "$source_dir is not a git checkout"
owner=$(id -u nobody 2>/dev/null) || skip "no user nobody to own the checkout"

rm -rf "$work_dir"
checkout="$work_dir/checkout"
mkdir -p "$checkout"
# (A file deleted but not yet committed is listed and skipped.)
(cd "$source_dir" && tar --ignore-failed-read -cf - -T - 2>/dev/null <<<"$files") | tar -C "$checkout" -xf - &&
  git -C "$checkout" init --quiet && git -C "$checkout" add --all &&
  git -C "$checkout" -c user.name=tests -c user.email=tests@tavik-serial.example commit --quiet -m tree &&
  commit=$(git -C "$checkout" rev-parse HEAD) &&
  chown -R "$owner:$owner" "$checkout" || { fail "a checkout of the tree for user $owner"; finish; exit; }

refusal=$(git -C "$checkout" rev-parse HEAD 2>&1)
[[ $refusal == *"dubious ownership"* ]] && pass "git refuses root a checkout user $owner owns" ||
  fail "git refuses root a checkout user $owner owns" "$refusal"

configure=$(cmake -S "$checkout" -B "$work_dir/build" -DCMAKE_BUILD_TYPE=Debug 2>&1)
expect_equal "configure names the commit" "tavik-serial: source revision $commit" \
  "$(grep -o 'tavik-serial: .*revision.*' <<<"$configure")"
if build=$(cmake --build "$work_dir/build" --target tavik-serial 2>&1); then
  version=$("$work_dir/build/src/tavik-serial" -V 2>&1)
  [[ $version == *" $commit" ]] && pass "-V names the commit" || fail "-V names the commit" "$version"
else
  fail "root builds the checkout" "$(tail -20 <<<"$build")"
fi
rm -rf "$work_dir"
finish

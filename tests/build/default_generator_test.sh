#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# default_generator_test.sh SOURCE_DIR WORK_DIR
#
# Builds the tree the way a user who has not installed ninja does, with
# CMake's default generator (Unix Makefiles) and the release flavour, in a
# fresh WORK_DIR: the presets build with Ninja, which makes the folder of
# every output before its command runs, and the Makefiles do not, so a step
# that counts on that fails only here.
set -euo pipefail

source_dir=$1
work_dir=$2

rm -rf "$work_dir"
cmake -S "$source_dir" -B "$work_dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release
cmake --build "$work_dir" --parallel 2

# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Sourced by the test stages: builds and tests through the presets of
# CMakePresets.json, which name every build flavour once. Sourced, not run;
# the functions run from the top of the repository, where the presets are.

presets_repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# build_preset PRESET: configures and builds the flavour PRESET in its own
# folder, build/PRESET. A stage that needs a flavour an earlier stage built
# finds it up to date: ninja rebuilds nothing and the configure step only
# confirms the cache.
build_preset() {
  (cd "$presets_repo" && cmake --preset "$1" >/dev/null && cmake --build --preset "$1")
}

# test_preset PRESET [CTEST OPTIONS...]: runs the checks of PRESET's build
# with ctest (a group of them with -L LABEL), then lists why each skipped
# check skipped, so that none goes unnoticed. Returns ctest's status.
test_preset() {
  local status=0 build
  # A test preset runs in the build of its configure preset, whose name
  # need not be its own (packaging runs in release's); ctest names it.
  # Asked after the run, it would overwrite the run's log.
  build=$(cd "$presets_repo" && ctest --preset "$1" -N | sed -n 's/^Test project //p')
  (cd "$presets_repo" && ctest --preset "$@") || status=$?
  bash "$presets_repo/scripts/skip-reasons.sh" "$build"
  return "$status"
}

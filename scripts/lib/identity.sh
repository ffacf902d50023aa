# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The project's identity as the top CMakeLists.txt writes it, its one
# source, for scripts. Sourced, not run.
#
#   project_identity REPO FIELD    FIELD: version, homepage, maintainer or release-key
#
# Prints the value, or nothing where the file has none.
project_identity() {
  local lists="$1/CMakeLists.txt"
  case $2 in
    version) sed -n 's/^project(tavik-serial VERSION \([^ )]*\).*/\1/p' "$lists" ;;
    homepage) sed -n 's/^project(tavik-serial .*HOMEPAGE_URL "\([^"]*\)".*/\1/p' "$lists" ;;
    maintainer) sed -n 's/^set(TAVIK_MAINTAINER "\([^"]*\)")$/\1/p' "$lists" ;;
    release-key) sed -n 's/^set(TAVIK_RELEASE_KEY_FINGERPRINT "\([^"]*\)")$/\1/p' "$lists" ;;
    *) echo "project_identity: no field $2" >&2; return 2 ;;
  esac
}

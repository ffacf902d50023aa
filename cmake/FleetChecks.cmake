# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The Ansible collection (ansible_collections/tavik_serial/fleet) and the
# fleet it is proven on, the checks labelled fleet of the release build
# (tests/fleet):
#   fleet-collection  ansible-test units, integration and the offline
#                     sanity tests
#   fleet-artefacts   builds the .deb of HEAD with dpkg-buildpackage and
#                     the collection's tarball with ansible-galaxy (once
#                     per commit); the package's own tests are stage 40's,
#                     so it is built without them (nocheck)
#   fleet             installs the collection, then the .deb with its role
#                     on a fleet of containers,
#                     gathers with the playbook, compares every record
#                     with this build's binary on the same tables, removes
#   fleet-repository  the role's repository route on one host: the .deb in
#                     a signed apt repository, installed, upgraded, an
#                     altered package and a foreign key refused, removed
#
#   ctest --preset fleet
#
# They skip (status 77) saying why where root, a tool or the real tables
# are missing. They work in build/release/fleet, where the hosts' image is
# kept across runs.
set(tavik_fleet_work "${CMAKE_BINARY_DIR}/fleet")

add_test(NAME fleet-collection COMMAND bash "${tavik_tests}/fleet/collection_test.sh" "${PROJECT_SOURCE_DIR}")
set_tests_properties(fleet-collection PROPERTIES LABELS fleet SKIP_RETURN_CODE 77 TIMEOUT 600)

# Only committed changes take part, as in every release artefact.
add_test(NAME fleet-artefacts COMMAND sh -c [[
  commit=$(git -C "$1" rev-parse HEAD) &&
  if [ "$(cat "$2/deb/commit" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$2/collection" && mkdir -p "$2/collection" &&
    tarball=$(bash "$1/scripts/make-release-tarball.sh" "$commit" "$2") &&
    bash "$1/scripts/make-collection-tarball.sh" "$2/collection" "$tarball" >"$2/artefacts.log" 2>&1 &&
    bash "$1/tests/packaging/build_debian_packages.sh" "$tarball" "$2/deb" -Pnocheck >>"$2/artefacts.log" 2>&1 &&
    echo "$commit" >"$2/deb/commit" || { tail -40 "$2/artefacts.log"; exit 1; }
  fi]] sh "${PROJECT_SOURCE_DIR}" "${tavik_fleet_work}")
set_tests_properties(fleet-artefacts PROPERTIES LABELS fleet FIXTURES_SETUP fleet-artefacts TIMEOUT 900)

add_test(NAME fleet COMMAND bash "${tavik_tests}/fleet/fleet_test.sh"
  "${tavik_fleet_work}/work" "$<TARGET_FILE:tavik-serial>" "${tavik_fleet_work}/deb/packages"
  "${tavik_fleet_work}/collection/tavik_serial-fleet-${PROJECT_VERSION}.tar.gz")
# Building the hosts' image the first time takes about 2.5 minutes.
set_tests_properties(fleet PROPERTIES
  LABELS fleet FIXTURES_REQUIRED fleet-artefacts SKIP_RETURN_CODE 77 TIMEOUT 1200 RESOURCE_LOCK fleet-work)

# The same .deb, published in a signed apt repository
# (scripts/make-repositories.sh) and installed, upgraded and refused
# through the role's repository route on one host of the same image.
add_test(NAME fleet-repository COMMAND bash "${tavik_tests}/fleet/repository_test.sh"
  "${tavik_fleet_work}/work" "${tavik_fleet_work}/deb/packages"
  "${tavik_fleet_work}/collection/tavik_serial-fleet-${PROJECT_VERSION}.tar.gz")
set_tests_properties(fleet-repository PROPERTIES
  LABELS fleet FIXTURES_REQUIRED fleet-artefacts SKIP_RETURN_CODE 77 TIMEOUT 900 RESOURCE_LOCK fleet-work)

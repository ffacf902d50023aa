# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The release artefacts, each made by its own ecosystem's tool from the
# release tarball of HEAD, and their checks (tests/packaging), labelled
# packaging in the release build:
#   packaging-tarball*       the release tarball (git archive): its build
#                            is this build, it is the same every time, and
#                            a plain configure, build and ctest in it pass
#                            and change nothing on the machine
#   packaging-deb-*          the Debian source package and the amd64 and
#                            arm64 packages (dpkg-buildpackage): the
#                            package, lintian, build flags and hardening,
#                            the watch file, the autopkgtest, the debconf
#                            capability question, reprotest, the tests
#                            that dh_auto_test ran (none with nocheck)
#   packaging-rpm-*          the source and binary RPMs (rpmbuild -ta),
#                            the static binary tarballs and the Ansible
#                            collection (ansible-galaxy): reprotest,
#                            SHA256SUMS, rpmlint, install and run cycles,
#                            the build --with setcap and the tests its
#                            %check ran, none built with --nocheck, the
#                            debug source package
#   packaging-release-*      the whole release: its SHA256SUMS, and the
#                            release signed (scripts/sign-release.sh) with
#                            a throwaway key, each artefact's bill of
#                            materials beside it
#   packaging-repositories   the signed apt and dnf repositories of those
#                            packages, made twice and read by apt and dnf
#   packaging-install-tree   this build's install tree, its bill of
#   packaging-bill-of-materials  materials
#
#   ctest --preset packaging
#
# Only committed changes take part: the artefacts are made from HEAD. They
# stay in build/release/artefacts. The checks need root and the packages of
# scripts/test-stages/40-packaging.packages.
set(tavik_artefacts "${CMAKE_BINARY_DIR}/artefacts")
set(tavik_packaging_checks "${PROJECT_SOURCE_DIR}/tests/packaging")
set(tavik_release_name "tavik-serial-${PROJECT_VERSION}")
set(tavik_release_tarball "${tavik_artefacts}/tarball/${tavik_release_name}.tar.gz")

# packaging_skip REASON: the whole group skips, saying why.
function(packaging_skip reason)
  add_test(NAME packaging COMMAND bash "${tavik_tests}/skip.sh" "${reason}")
  set_tests_properties(packaging PROPERTIES LABELS packaging SKIP_RETURN_CODE 77)
endfunction()

if(CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  packaging_skip("the packages are built on an amd64 machine (the arm64 ones are cross-built)")
  return()
endif()
if(NOT EXISTS "${PROJECT_SOURCE_DIR}/.git")
  packaging_skip("the release tarball is made from a git checkout")
  return()
endif()

# packaging_check NAME FIXTURES COMMAND...: a check of the artefacts that
# the set-up steps FIXTURES made.
function(packaging_check name fixtures)
  add_test(NAME packaging-${name} COMMAND ${ARGN})
  set_tests_properties(packaging-${name} PROPERTIES
    LABELS packaging FIXTURES_REQUIRED "${fixtures}" SKIP_RETURN_CODE 77)
endfunction()

# packaging_setup NAME FIXTURES COMMAND...: a step that makes artefacts
# for the checks that name the fixture NAME, after the steps FIXTURES.
function(packaging_setup name fixtures)
  add_test(NAME packaging-${name} COMMAND ${ARGN})
  set_tests_properties(packaging-${name} PROPERTIES
    LABELS packaging FIXTURES_SETUP ${name} FIXTURES_REQUIRED "${fixtures}")
endfunction()

# The checks that install a package on this machine take turns, with the
# one that watches that a plain build installs nothing.
function(packaging_installs)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_LOCK dpkg)
endfunction()

# This build itself, as it installs.
add_test(NAME packaging-install-tree COMMAND bash "${tavik_packaging_checks}/install_tree_test.sh" "${CMAKE_BINARY_DIR}")
add_test(NAME packaging-bill-of-materials
  COMMAND bash "${tavik_packaging_checks}/bill_of_materials_test.sh" "${CMAKE_BINARY_DIR}")
set_tests_properties(packaging-install-tree packaging-bill-of-materials PROPERTIES LABELS packaging SKIP_RETURN_CODE 77)

# The release tarball, and that a clone of the same commit makes it again
# byte for byte (reprotest builds in a copy of its source: a clone holds
# the commit alone, where the checkout holds its builds too).
packaging_setup(tarball "" bash "${tavik_packaging_checks}/make_release_tarball.sh" "${tavik_release_tarball}")
packaging_check(tarball-build tarball
  bash "${tavik_packaging_checks}/release_tarball_test.sh" "${tavik_release_tarball}" "${CMAKE_BINARY_DIR}")
# What a packager types first in the unpacked tarball: a plain configure,
# build and ctest, which must leave the machine as it was.
packaging_check(tarball-plain-build tarball
  bash "${tavik_packaging_checks}/plain_build_test.sh" "${tavik_release_tarball}")
packaging_installs(packaging-tarball-plain-build)
packaging_check(tarball-reproducible tarball bash "${tavik_packaging_checks}/release_tarball_reproducible_test.sh"
  "${tavik_artefacts}/clone" "${PROJECT_SOURCE_DIR}" "${tavik_release_name}")

# Whether the arm64 artefacts can be cross-built here: Debian's multiarch
# packages, checked at every configure so that installing them later is
# enough.
# dpkg-query fails when it knows one of them not at all, and prints
# another status for one removed or half installed.
# pkgconf:arm64 answers the cross build's pkg-config questions.
execute_process(COMMAND dpkg-query -W "-f=\${Status}\n" crossbuild-essential-arm64 nettle-dev:arm64 pkgconf:arm64
  OUTPUT_VARIABLE tavik_arm64_packages RESULT_VARIABLE tavik_arm64_query ERROR_QUIET)
string(REGEX MATCHALL "[^\n]+" tavik_arm64_lines "${tavik_arm64_packages}")
list(FILTER tavik_arm64_lines EXCLUDE REGEX "^install ok installed$")
if(tavik_arm64_query EQUAL 0 AND NOT tavik_arm64_lines)
  set(tavik_arm64_installed ON)
else()
  set(tavik_arm64_installed OFF)
endif()
# ARCH TRIPLET BUILD_OPTIONS REBUILD_OPTIONS: the options of the build of
# the source and binary packages, and of reprotest's build of the binary
# packages alone. reprotest's build leaves the tests out (nocheck): the
# first build ran them, they change no artefact, and some of them time a
# pipe or a child, which reprotest's shifted clock would fail.
set(tavik_debian_arches amd64 x86_64-linux-gnu "" "-b -Pnocheck")
if(tavik_arm64_installed)
  list(APPEND tavik_debian_arches arm64 aarch64-linux-gnu "-a arm64 -Pcross,nocheck" "-B -a arm64 -Pcross,nocheck")
else()
  add_test(NAME packaging-arm64 COMMAND bash "${tavik_tests}/skip.sh"
    "the arm64 artefacts need crossbuild-essential-arm64, nettle-dev:arm64 and pkgconf:arm64 (dpkg --add-architecture arm64)")
  set_tests_properties(packaging-arm64 PROPERTIES LABELS packaging SKIP_RETURN_CODE 77)
endif()

# The Debian packages' version: the project's, and the Debian revision
# that debian/changelog gives it.
execute_process(COMMAND dpkg-parsechangelog -l "${PROJECT_SOURCE_DIR}/debian/changelog" -SVersion
  OUTPUT_VARIABLE tavik_debian_version OUTPUT_STRIP_TRAILING_WHITESPACE)
set(tavik_debian_name "tavik-serial_${tavik_debian_version}")

# The Debian source package, made and made again: the release tarball is
# its upstream tarball (mk-origtargz names it), which the comparison leaves
# out, as the tarball's own checks judge it.
packaging_check(deb-source-reproducible tarball
  bash "${tavik_packaging_checks}/reprotest_test.sh" "${tavik_release_tarball}"
  "mk-origtargz --copy --directory .. ${tavik_release_tarball} && dpkg-source -b ." "../*.dsc ../*.debian.tar.xz")

# debian/watch finds the release tarball where the project publishes it.
packaging_check(deb-watch tarball
  bash "${tavik_packaging_checks}/watch_test.sh" "${PROJECT_SOURCE_DIR}" "${tavik_release_tarball}")

# Each architecture's binary package, from a fresh copy of the tarball's
# sources; the same checks for both, and for amd64 those that install it.
while(tavik_debian_arches)
  list(POP_FRONT tavik_debian_arches arch triplet options rebuild_options)
  separate_arguments(options UNIX_COMMAND "${options}")
  set(folder "${tavik_artefacts}/deb-${arch}")
  set(packages "${folder}/packages")
  set(deb "${packages}/${tavik_debian_name}_${arch}.deb")
  set(source_dir "${folder}/${tavik_release_name}")
  packaging_setup(deb-${arch} tarball
    bash "${tavik_packaging_checks}/build_debian_packages.sh" "${tavik_release_tarball}" "${folder}" ${options})
  packaging_check(deb-${arch}-package deb-${arch}
    bash "${tavik_packaging_checks}/package_test.sh" "${deb}" "$<TARGET_FILE:tavik-serial>")
  packaging_check(deb-${arch}-lintian deb-${arch}
    bash "${tavik_packaging_checks}/lintian_test.sh" "${packages}/${tavik_debian_name}_${arch}.changes")
  packaging_check(deb-${arch}-hardening deb-${arch}
    bash "${tavik_packaging_checks}/deb_hardening_test.sh" "${deb}" "${source_dir}" "${source_dir}/obj-${triplet}")
  # dh_auto_test runs the tests of what ships, and a nocheck build builds none.
  if(options MATCHES "nocheck")
    set(tests none)
  else()
    set(tests ran)
  endif()
  packaging_check(deb-${arch}-tests deb-${arch}
    bash "${tavik_packaging_checks}/package_build_tests_test.sh" "${folder}/build.log" ${tests})
  packaging_check(deb-${arch}-reproducible deb-${arch}
    bash "${tavik_packaging_checks}/reprotest_test.sh" --control-build "${packages}/source-root" "${tavik_release_tarball}"
    "dpkg-buildpackage -us -uc ${rebuild_options}" "../*.deb")
  packaging_installs(packaging-deb-${arch}-package)
endwhile()

# Installed on this machine: the autopkgtest, and the debconf question
# whether to grant the capability, answered ahead each way.
set(folder "${tavik_artefacts}/deb-amd64")
packaging_check(deb-amd64-autopkgtest deb-amd64
  bash "${tavik_packaging_checks}/autopkgtest_test.sh" "${folder}/packages/${tavik_debian_name}_amd64.deb"
  "${folder}/${tavik_release_name}")
packaging_check(deb-amd64-capability-question deb-amd64
  bash "${tavik_packaging_checks}/debconf_capability_test.sh" "${folder}/packages/${tavik_debian_name}_amd64.deb")
packaging_installs(packaging-deb-amd64-autopkgtest packaging-deb-amd64-capability-question)

# This build's install with TAVIK_INSTALL_SETCAP.
packaging_check(capability "" bash "${tavik_packaging_checks}/capability_test.sh" "${CMAKE_BINARY_DIR}")

# The RPMs and static tarballs, built once in a folder that holds only the
# release tarball, then again by reprotest with everything varied.
set(tavik_rpm_build_root "${tavik_artefacts}/rpm/build")
set(tavik_rpm_out "${tavik_rpm_build_root}/out")
set(tavik_rpm_build "bash ${tavik_packaging_checks}/build_rpms_and_binary_tarballs.sh ${tavik_release_name}.tar.gz")
packaging_setup(rpm tarball
  bash "${tavik_packaging_checks}/build_rpms_from_tarball.sh" "${tavik_rpm_build_root}" "${tavik_release_tarball}")
packaging_check(rpm-reproducible rpm
  bash "${tavik_packaging_checks}/reprotest_test.sh" --control-build "${tavik_rpm_build_root}" "${tavik_artefacts}/tarball"
  "${tavik_rpm_build}" "out/*")
packaging_check(rpm-checksums rpm bash "${tavik_packaging_checks}/checksums_test.sh" "${tavik_rpm_out}")
packaging_check(rpm-rpmlint rpm bash "${tavik_packaging_checks}/rpmlint_test.sh" "${tavik_rpm_out}")

# The RPM as Fedora and EL build it, with its debug source package.
packaging_check(rpm-debugsource tarball bash "${tavik_packaging_checks}/rpm_debugsource_test.sh"
  "${tavik_release_tarball}" "${tavik_artefacts}/rpm/debugsource")

# One SHA256SUMS over every artefact, the Debian packages included.
set(tavik_release_folders "${tavik_rpm_out}" "${tavik_artefacts}/deb-amd64/packages")
set(tavik_release_fixtures rpm deb-amd64)
if(tavik_arm64_installed)
  list(APPEND tavik_release_folders "${tavik_artefacts}/deb-arm64/packages")
  list(APPEND tavik_release_fixtures deb-arm64)
endif()
packaging_check(release-checksums "${tavik_release_fixtures}" bash "${tavik_packaging_checks}/release_checksums_test.sh"
  "${tavik_artefacts}/release" ${tavik_release_folders})
# The same release finished and signed by scripts/sign-release.sh with a
# throwaway key: refused without one, verified as the README says, the
# RPMs by rpm -K, a bill of materials beside each artefact.
packaging_check(release-signed "${tavik_release_fixtures}" bash "${tavik_packaging_checks}/signed_release_test.sh"
  "${tavik_artefacts}/signed-release" ${tavik_release_folders})

# The release's signed apt and dnf repositories (scripts/make-repositories.sh)
# from the same packages, with a throwaway key.
packaging_check(repositories "${tavik_release_fixtures}" bash "${tavik_packaging_checks}/repositories_test.sh"
  "${tavik_artefacts}/repositories" ${tavik_release_folders})

# The RPM built --with setcap from the source RPM, running %check.
set(tavik_rpm_setcap "${tavik_artefacts}/rpm/setcap")
packaging_setup(rpm-setcap rpm bash "${tavik_packaging_checks}/rebuild_setcap_rpm.sh"
  "${tavik_rpm_setcap}" "${TAVIK_MAINTAINER}"
  "${tavik_rpm_out}/${tavik_release_name}-1.src.rpm")
packaging_check(rpm-setcap-rpmlint rpm-setcap bash "${tavik_packaging_checks}/rpmlint_test.sh" "${tavik_rpm_setcap}/RPMS")
# %check runs the tests of what ships, and rpmbuild --nocheck builds none.
packaging_check(rpm-nocheck-tests rpm
  bash "${tavik_packaging_checks}/package_build_tests_test.sh" "${tavik_rpm_build_root}/rpmbuild.log" none)
packaging_check(rpm-setcap-tests rpm-setcap
  bash "${tavik_packaging_checks}/package_build_tests_test.sh" "${tavik_rpm_setcap}/rpmbuild.log" ran)

# Each architecture's RPM in a scratch root, the native one with its
# capability twin; each static tarball unpacked and run.
set(tavik_release_arches x86_64)
if(tavik_arm64_installed)
  list(APPEND tavik_release_arches aarch64)
endif()
foreach(arch IN LISTS tavik_release_arches)
  set(rpm "${tavik_rpm_out}/${tavik_release_name}-1.${arch}.rpm")
  if(arch STREQUAL x86_64)
    packaging_check(rpm-${arch}-install "rpm;rpm-setcap" bash "${tavik_packaging_checks}/rpm_test.sh" "${rpm}" "${tavik_rpm_setcap}")
  else()
    packaging_check(rpm-${arch}-install rpm bash "${tavik_packaging_checks}/rpm_test.sh" "${rpm}")
  endif()
  packaging_check(binary-tarball-${arch} rpm
    bash "${tavik_packaging_checks}/binary_tarball_test.sh" "${tavik_rpm_out}/${tavik_release_name}-${arch}-linux.tar.gz")
endforeach()

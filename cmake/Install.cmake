# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Install rules, which the Debian package's build uses too (debian/rules).
#
#   bin/tavik-serial
#   share/man/man1/tavik-serial.1.gz
#   share/bash-completion/completions/tavik-serial   (TAVIK_BASH_COMPLETION_DIR)
#   share/zsh/vendor-completions/_tavik-serial       (prefix /usr; TAVIK_ZSH_COMPLETION_DIR)
#   share/zsh/site-functions/_tavik-serial           (any other prefix)
#   share/fish/vendor_completions.d/tavik-serial.fish (TAVIK_FISH_COMPLETION_DIR)
#   share/doc/tavik-serial/copyright
#   share/doc/tavik-serial/troubleshooting.md
#   share/doc/tavik-serial/tavik-serial.spdx.json  (static PIE; BillOfMaterials.cmake)
#   libexec/tavik-serial/prometheus-textfile      (TAVIK_INSTALL_PROMETHEUS_EXPORT)
#   share/tavik-serial/prometheus/tavik-serial.rules.yml  (TAVIK_INSTALL_PROMETHEUS_EXPORT)
#   lib/systemd/system/tavik-serial-prometheus.{service,timer}  (TAVIK_SYSTEMD_UNIT_DIR; /usr/lib under /usr)
include(GNUInstallDirs)

option(TAVIK_INSTALL_SETCAP
  "Grant the installed binary cap_dac_read_search, the right to read the root-only firmware tables"
  OFF)

# The one capability the tool needs: it lets the binary open any file for
# reading, which the root-only firmware tables require, and nothing more. It
# grants no write access, unlike the broader cap_dac_override.
set(TAVIK_FILE_CAPABILITY "cap_dac_read_search=ep")

find_program(TAVIK_GZIP gzip REQUIRED)

# Compresses a text file as Debian wants it: best compression, and neither
# the file's name nor its time stamp in the header, so the bytes depend on
# the content alone.
function(tavik_gzip_file source output)
  get_filename_component(uncompressed "${output}" NAME_WLE)
  get_filename_component(folder "${output}" DIRECTORY)
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${folder}/${uncompressed}"
    COMMAND "${TAVIK_GZIP}" -9nf "${folder}/${uncompressed}"
    DEPENDS "${source}"
    VERBATIM)
endfunction()

set(tavik_man_page "${CMAKE_BINARY_DIR}/man/tavik-serial.1.gz")
tavik_gzip_file("${CMAKE_SOURCE_DIR}/man/tavik-serial.1" "${tavik_man_page}")
add_custom_target(tavik_compressed_docs ALL DEPENDS "${tavik_man_page}")

install(TARGETS tavik-serial RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime)
install(FILES "${tavik_man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT Runtime)
# Each shell looks for completions in its own folder, which a packager may
# name (the RPM recipe passes its distribution's completion-folder macros).
# zsh's folder differs between distributions: Debian's zsh reads
# vendor-completions only under /usr, and site-functions under /usr/local,
# where the zsh of the RPM distributions and of most others reads it too.
# So the default is Debian's folder for an install into /usr, and
# site-functions for any other prefix (the default /usr/local among them).
set(TAVIK_BASH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
    CACHE STRING "Folder, under the install prefix or absolute, of the bash completion")
set(TAVIK_FISH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d"
    CACHE STRING "Folder, under the install prefix or absolute, of the fish completion")
set(TAVIK_ZSH_COMPLETION_DIR ""
    CACHE STRING "Folder, under the install prefix or absolute, of the zsh completion function (empty: the prefix's)")
set(tavik_zsh_completion_dir "${TAVIK_ZSH_COMPLETION_DIR}")
if(tavik_zsh_completion_dir STREQUAL "" AND CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(tavik_zsh_completion_dir "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")
elseif(tavik_zsh_completion_dir STREQUAL "")
  set(tavik_zsh_completion_dir "${CMAKE_INSTALL_DATADIR}/zsh/site-functions")
endif()
install(FILES "${CMAKE_SOURCE_DIR}/completion/tavik-serial"
  DESTINATION "${TAVIK_BASH_COMPLETION_DIR}" COMPONENT Runtime)
install(FILES "${CMAKE_SOURCE_DIR}/completion/_tavik-serial"
  DESTINATION "${tavik_zsh_completion_dir}" COMPONENT Runtime)
install(FILES "${CMAKE_SOURCE_DIR}/completion/tavik-serial.fish"
  DESTINATION "${TAVIK_FISH_COMPLETION_DIR}" COMPONENT Runtime)
# The copyright file of what is installed: linked against the system's
# libraries, the binary is the project's code alone, as the Debian
# package's copyright file says; a static PIE also holds code of glibc,
# libstdc++, libgcc and nettle, under their own licences.
if(TAVIK_STATIC_PIE)
  install(FILES "${CMAKE_SOURCE_DIR}/packaging/static-pie.copyright" RENAME copyright
          DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT Runtime)
else()
  install(FILES "${CMAKE_SOURCE_DIR}/debian/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT Runtime)
endif()
# Every package carries the guide from each message to its next step, so
# that an administrator finds it beside the tool without network access.
install(FILES "${CMAKE_SOURCE_DIR}/docs/troubleshooting.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT Runtime)
include(cmake/BillOfMaterials.cmake)
# The Prometheus textfile export: a writer that turns the report into
# metrics, the service and timer that run it, which no package enables,
# and the rules that find the fleet's problems in what it exports.
# The units name the writer by its absolute path, so only an install whose
# prefix is where the files will stay asks for them (the packages and the
# release preset); a tree unpacked under any prefix (the static tarballs)
# leaves them out.
option(TAVIK_INSTALL_PROMETHEUS_EXPORT
  "Install the Prometheus textfile export: its writer, service and timer" OFF)
# Where the distribution keeps its packages' units: under the prefix /usr,
# /usr/lib/systemd/system, where Debian and the RPM distributions
# (%{_unitdir}) both look.
set(TAVIK_SYSTEMD_UNIT_DIR "lib/systemd/system"
    CACHE STRING "Folder of the systemd units, under the install prefix unless absolute")
if(TAVIK_INSTALL_PROMETHEUS_EXPORT)
  install(CODE "
    set(tavik_libexecdir [[${CMAKE_INSTALL_LIBEXECDIR}]])
    set(tavik_systemd_unit_dir [[${TAVIK_SYSTEMD_UNIT_DIR}]])
    set(tavik_binary_dir [[${CMAKE_BINARY_DIR}]])
    set(tavik_export_sources [[${CMAKE_SOURCE_DIR}/packaging/prometheus]])
  " COMPONENT Runtime)
  install(TARGETS prometheus-textfile RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/tavik-serial"
          COMPONENT Runtime)
  install(SCRIPT cmake/InstallPrometheusExport.cmake COMPONENT Runtime)
  # The rules for the Prometheus servers that scrape the export; their one
  # copy is the Ansible collection's, which hands them to servers too.
  install(FILES "${CMAKE_SOURCE_DIR}/ansible_collections/tavik_serial/fleet/files/tavik-serial.rules.yml"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/tavik-serial/prometheus" COMPONENT Runtime)
endif()
if(TAVIK_INSTALL_SETCAP)
  install(CODE "
    set(tavik_binary \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavik-serial\")
    find_program(tavik_setcap setcap PATHS /usr/sbin /sbin)
    if(NOT \"\$ENV{DESTDIR}\" STREQUAL \"\")
      # A staged install is not the binary that will run; whoever installs
      # the staged files grants the capability (the Debian package's postinst
      # does, when built to).
      message(STATUS \"tavik-serial: staged install, not granting ${TAVIK_FILE_CAPABILITY}\")
    elseif(NOT tavik_setcap)
      message(STATUS \"tavik-serial: setcap not found, not granting ${TAVIK_FILE_CAPABILITY}\")
    else()
      execute_process(COMMAND \"\${tavik_setcap}\" ${TAVIK_FILE_CAPABILITY} \"\${tavik_binary}\"
                      RESULT_VARIABLE tavik_setcap_result)
      if(NOT tavik_setcap_result EQUAL 0)
        message(FATAL_ERROR \"tavik-serial: setcap ${TAVIK_FILE_CAPABILITY} failed on \${tavik_binary}\")
      endif()
      message(STATUS \"tavik-serial: granted ${TAVIK_FILE_CAPABILITY} to \${tavik_binary}\")
    endif()
  " COMPONENT Runtime)
endif()

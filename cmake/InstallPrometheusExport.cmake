# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Run by `cmake --install` (install(SCRIPT) in Install.cmake): installs the
# Prometheus textfile export, its writer and the service and timer that run
# it. The writer names the installed binary and the service the installed
# writer, by absolute path; they are filled in here, at install time, so
# that they name the prefix installed to (`cmake --install --prefix`), not
# the one configured. Install.cmake sets the tavik_* variables before.

# tavik_installed_path VARIABLE FOLDER: FOLDER under the install prefix,
# or FOLDER itself when it is absolute (Debian's /lib/systemd/system).
function(tavik_installed_path variable folder)
  if(IS_ABSOLUTE "${folder}")
    set(${variable} "${folder}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

tavik_installed_path(tavik_bin_path "${tavik_bindir}")
tavik_installed_path(tavik_writer_path "${tavik_libexecdir}/tavik-serial")
tavik_installed_path(tavik_unit_path "${tavik_systemd_unit_dir}")
set(TAVIK_INSTALLED_TOOL "${tavik_bin_path}/tavik-serial")
set(TAVIK_INSTALLED_WRITER "${tavik_writer_path}/prometheus-textfile")

set(tavik_filled "${tavik_binary_dir}/prometheus")
configure_file("${tavik_export_sources}/prometheus-textfile.in" "${tavik_filled}/prometheus-textfile" @ONLY)
configure_file("${tavik_export_sources}/tavik-serial-prometheus.service.in"
  "${tavik_filled}/tavik-serial-prometheus.service" @ONLY)
file(INSTALL "${tavik_filled}/prometheus-textfile" DESTINATION "${tavik_writer_path}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(INSTALL "${tavik_filled}/tavik-serial-prometheus.service"
  "${tavik_export_sources}/tavik-serial-prometheus.timer" DESTINATION "${tavik_unit_path}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

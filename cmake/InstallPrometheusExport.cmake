# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Run by `cmake --install` (install(SCRIPT) in Install.cmake): installs the
# service and timer of the Prometheus textfile export, which run its writer
# (Install.cmake installs that beside them). The service names the
# installed writer by absolute path, filled in here, at install time, so
# that it names the prefix installed to (`cmake --install --prefix`), not
# the one configured. Install.cmake sets the tavik_* variables before.

# tavik_installed_path VARIABLE FOLDER: FOLDER under the install prefix,
# or FOLDER itself when it is absolute (%{_unitdir} of the RPM recipe).
function(tavik_installed_path variable folder)
  if(IS_ABSOLUTE "${folder}")
    set(${variable} "${folder}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

tavik_installed_path(tavik_writer_path "${tavik_libexecdir}/tavik-serial")
tavik_installed_path(tavik_unit_path "${tavik_systemd_unit_dir}")
set(TAVIK_INSTALLED_WRITER "${tavik_writer_path}/prometheus-textfile")

set(tavik_filled "${tavik_binary_dir}/prometheus")
configure_file("${tavik_export_sources}/tavik-serial-prometheus.service.in"
  "${tavik_filled}/tavik-serial-prometheus.service" @ONLY)
file(INSTALL "${tavik_filled}/tavik-serial-prometheus.service"
  "${tavik_export_sources}/tavik-serial-prometheus.timer" DESTINATION "${tavik_unit_path}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

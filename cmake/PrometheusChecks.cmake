# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The Prometheus textfile export, checks labelled prometheus of the release
# build (tests/prometheus; what they check: docs/testing.md):
#   prometheus-units     the installed service and timer, by systemd-analyze
#                        and setting by setting
#   prometheus-writer    the installed writer with a stand-in tool, byte for
#                        byte, and the folders it refuses
#   prometheus-writer-race  a racing exporter user against the writer
#   prometheus-rules     the shipped rules, by promtool check and test rules
#   prometheus-textfile  the service's command against Debian's
#                        prometheus-node-exporter on 127.0.0.1, scraped
#   prometheus-server    Debian's prometheus with the shipped rules, scraping
#                        nine exporters of real machines' exports
#
#   ctest --preset prometheus
#
# They install this build into a scratch prefix; the writer, race, textfile
# and server checks need root, and the last two start exporters and a
# server of their own on ports of 9190-9199 (the server check takes all ten).
set(tavik_prometheus_checks "${PROJECT_SOURCE_DIR}/tests/prometheus")

if(CMAKE_CROSSCOMPILING OR NOT TAVIK_INSTALL_PROMETHEUS_EXPORT)
  add_test(NAME prometheus COMMAND bash "${tavik_tests}/skip.sh"
    "the export is checked in a native build that installs it (TAVIK_INSTALL_PROMETHEUS_EXPORT)")
  set_tests_properties(prometheus PROPERTIES LABELS prometheus SKIP_RETURN_CODE 77)
  return()
endif()

add_test(NAME prometheus-units COMMAND bash "${tavik_prometheus_checks}/units_test.sh" "${CMAKE_BINARY_DIR}")
add_test(NAME prometheus-writer COMMAND bash "${tavik_prometheus_checks}/writer_test.sh" "${CMAKE_BINARY_DIR}")
add_test(NAME prometheus-writer-race COMMAND bash "${tavik_prometheus_checks}/writer_race_test.sh" "${CMAKE_BINARY_DIR}")
add_test(NAME prometheus-rules COMMAND bash "${tavik_prometheus_checks}/rules_test.sh" "${CMAKE_BINARY_DIR}")
add_test(NAME prometheus-textfile
  COMMAND bash "${tavik_prometheus_checks}/textfile_test.sh" "${CMAKE_BINARY_DIR}" "${TAVIK_SMBIOS_DUMPS_DIR}")
add_test(NAME prometheus-server
  COMMAND bash "${tavik_prometheus_checks}/server_test.sh" "${CMAKE_BINARY_DIR}" "${TAVIK_SMBIOS_DUMPS_DIR}")
set_tests_properties(prometheus-units prometheus-writer prometheus-writer-race prometheus-rules prometheus-textfile
  prometheus-server PROPERTIES LABELS prometheus SKIP_RETURN_CODE 77)
# The two that bind ports of the same range never run at once.
set_tests_properties(prometheus-textfile prometheus-server PROPERTIES RESOURCE_LOCK tavik-prometheus-ports)

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/run.h"

#include <cstdint>
#include <span>

#include "cli/mode_printers.h"
#include "cli/run_mode.h"
#include "log/log.h"
#include "os/fault_exit.h"
#include "os/privileges.h"
#include "smbios/entry_point.h"
#include "smbios/table_file.h"

namespace tavik {
namespace {

std::expected<void, ErrorChain> run_mode(RunMode mode, const SmbiosEntryPoint& entry_point,
                                         std::span<const std::uint8_t> table, LineOutput& output) {
  switch (mode) {
    case RunMode::Report:
      return write_vendor_report(entry_point, table, output);
    case RunMode::Uuid:
      return print_system_uuid(entry_point, table, output);
    case RunMode::Cpus:
      return print_cpu_count(output);
    case RunMode::Serial:
    case RunMode::Version:  // answered before the run starts
      break;
  }
  return print_machine_serial(entry_point, table, output);
}

}  // namespace

std::expected<void, ErrorChain> run_tool(const Options& options, LineOutput& output) {
  if (auto installed = install_log(options.verbose); !installed) {
    // The run installs the log exactly once, so this is an internal fault.
    exit_with_fault("Must not fail: " + installed.error().message());
  }

  auto entry_point_bytes = read_table_file(SMBIOS_ENTRY_POINT_PATH, SMBIOS_ENTRY_POINT_LONGEST);
  if (!entry_point_bytes) return std::unexpected(std::move(entry_point_bytes.error()));

  auto entry_point = locate_entry_point(entry_point_bytes->bytes());
  if (!entry_point) {
    return std::unexpected(
        ErrorChain::from_message("Unable to find a SMBIOS entry point: " + entry_point.error().text()));
  }

  auto table = read_table_file(DMI_TABLE_PATH, DMI_TABLE_LONGEST);
  if (!table) return std::unexpected(std::move(table.error()));
  // The two root-only files were all that needed a privilege. What follows
  // decodes bytes that anyone who controls the firmware (or the files)
  // chose, and reads the world-readable online CPU list; it runs with none,
  // and as root no longer.
  if (auto dropped = drop_privileges(); !dropped) return std::unexpected(std::move(dropped.error()));

  return run_mode(choose_mode(options), *entry_point, table->bytes(), output);
}

}  // namespace tavik

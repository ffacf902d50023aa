// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/run.h"

#include <cstdint>
#include <span>
#include <utility>

#include "cli/mode_printers.h"
#include "cli/run_mode.h"
#include "log/log.h"
#include "os/fault_exit.h"
#include "os/inherited_descriptors.h"
#include "os/privileges.h"
#include "os/standard_input.h"
#include "smbios/entry_point.h"
#include "smbios/table_file.h"

namespace tavik {

namespace {

// What every mode but the version line runs on: the located entry point
// and the table bytes, both owned by the run.
struct FirmwareTables {
  SmbiosEntryPoint entry_point;
  FileBytes table;
};

std::expected<FirmwareTables, ErrorChain> read_firmware(const FirmwareFiles& files) {
  auto entry_point_bytes = read_table_file(files.entry_point, SMBIOS_ENTRY_POINT_LONGEST);
  if (!entry_point_bytes) return std::unexpected(std::move(entry_point_bytes.error()));

  auto entry_point = locate_entry_point(entry_point_bytes->bytes());
  if (!entry_point) {
    return std::unexpected(
        ErrorChain::from_message("Unable to find a SMBIOS entry point: " + entry_point.error().text()));
  }

  auto table = read_table_file(files.table, DMI_TABLE_LONGEST);
  if (!table) return std::unexpected(std::move(table.error()));
  return FirmwareTables{std::move(*entry_point), std::move(*table)};
}

// Installs the log, reads both files, then runs `mode` on them. The two
// root-only files are all that needs a privilege: what follows decodes
// bytes that anyone who controls the firmware (or the files) chose, and
// reads the world-readable online CPU list, so it runs with none, and as
// root no longer (os/privileges.h). Before the first read, every
// descriptor the caller left open is closed, what root means here is
// settled (a user namespace may make the host's root look like anyone),
// and a privileged run puts /dev/null on its standard input: the run then
// holds only what it opens itself.
template <typename Mode>
std::expected<void, ErrorChain> run_on_tables(const Options& options, const FirmwareFiles& files, Mode mode) {
  if (auto installed = install_log(options.verbose); !installed) {
    // The run installs the log exactly once, so this is an internal fault.
    exit_with_fault("Must not fail: " + installed.error().message());
  }
  if (auto closed = close_inherited_descriptors(); !closed) return std::unexpected(std::move(closed.error()));
  const auto plan = plan_privilege_drop();
  if (!plan) return std::unexpected(plan.error());
  if (plan->privileged) {
    if (auto detached = detach_standard_input(); !detached) return std::unexpected(std::move(detached.error()));
  }
  const auto tables = read_firmware(files);
  if (!tables) return std::unexpected(tables.error());
  if (auto dropped = drop_privileges(*plan); !dropped) return std::unexpected(std::move(dropped.error()));
  return mode(tables->entry_point, tables->table.bytes());
}

}  // namespace

std::expected<void, ErrorChain> run_tool(const Options& options, const FirmwareFiles& files, LineOutput& output) {
  using Table = std::span<const std::uint8_t>;
  switch (choose_mode(options)) {
    case RunMode::Version:
      // Before the log exists and before any file is read, so that it
      // works on a machine without firmware tables.
      print_version(output);
      return {};
    case RunMode::Report:
      return run_on_tables(options, files, [&output](const SmbiosEntryPoint& entry_point, Table table) {
        return write_vendor_report(entry_point, table, output);
      });
    case RunMode::Uuid:
      return run_on_tables(options, files, [&output](const SmbiosEntryPoint& entry_point, Table table) {
        return print_system_uuid(entry_point, table, output);
      });
    case RunMode::Cpus:
      // The count depends on neither file, yet it is printed only where
      // both can be read and the entry point is valid, like every mode.
      return run_on_tables(options, files, [&output](const SmbiosEntryPoint&, Table) { return print_cpu_count(output); });
    case RunMode::Serial:
      return run_on_tables(options, files, [&output](const SmbiosEntryPoint& entry_point, Table table) {
        return print_machine_serial(entry_point, table, output);
      });
  }
  std::unreachable();
}

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/mode_printers.h"

#include <string>

#include "cli/version.h"
#include "identity/cpu_count.h"
#include "identity/hardware_identity.h"
#include "identity/machine_serial.h"
#include "identity/system_uuid.h"

namespace tavik {
namespace {

// An incomplete identity is not a failure of the report: the vendor still
// gets the UUID and the CPU count, and an empty hid says what is missing.
std::string hid_line(const SmbiosEntryPoint& entry_point, std::span<const std::uint8_t> table) {
  const auto identity = extract_hardware_identity(entry_point, table);
  const std::string serial = identity ? compute_machine_serial(*identity).to_text() : std::string();
  return "hid = \"" + serial + "\"\n";
}

}  // namespace

void print_version(LineOutput& output) { output.write_lines(version_line()); }

std::expected<void, ErrorChain> print_machine_serial(const SmbiosEntryPoint& entry_point,
                                                     std::span<const std::uint8_t> table, LineOutput& output) {
  auto identity = extract_hardware_identity(entry_point, table);
  if (!identity) return std::unexpected(ErrorChain::from_message(identity.error().message()));
  output.write_lines(compute_machine_serial(*identity).to_text() + '\n');
  return {};
}

std::expected<void, ErrorChain> print_system_uuid(const SmbiosEntryPoint& entry_point,
                                                  std::span<const std::uint8_t> table, LineOutput& output) {
  auto uuid = take_system_uuid(entry_point, table);
  if (!uuid) return std::unexpected(std::move(uuid.error()));
  output.write_lines(uuid->to_text() + '\n');
  return {};
}

std::expected<void, ErrorChain> print_cpu_count(LineOutput& output) {
  auto count = logical_cpu_count();
  if (!count) return std::unexpected(std::move(count.error()));
  output.write_lines(std::to_string(*count) + '\n');
  return {};
}

// Each line goes out before the next value is looked up, so whatever was
// written before a failure is already out when the error report follows.
std::expected<void, ErrorChain> write_vendor_report(const SmbiosEntryPoint& entry_point,
                                                    std::span<const std::uint8_t> table, LineOutput& output) {
  output.write_lines(hid_line(entry_point, table));

  const auto uuid = take_system_uuid(entry_point, table);
  if (!uuid) return std::unexpected(uuid.error());
  output.write_lines("system_uuid = \"" + uuid->to_text() + "\"\n");

  const auto count = logical_cpu_count();
  if (!count) return std::unexpected(count.error());
  output.write_lines("PROC = " + std::to_string(*count) + "\n");
  return {};
}

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/vendor_report.h"

#include <string>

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

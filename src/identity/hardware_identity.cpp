// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/hardware_identity.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "log/log.h"
#include "smbios/structure_walk.h"

namespace tavik {
namespace {

// One identity field: the structure kind that fills it, the Debug line
// written each time such a structure is seen, and the failure when none was.
// The rows stand in digest order, which is also the order the missing
// fields are checked in.
struct IdentityField {
  StructureKind kind;
  std::string_view extracted_message;
  std::string_view missing_message;
};

constexpr std::array<IdentityField, 3> IDENTITY_FIELDS = {{
    {StructureKind::BaseBoard, "Extracted baseboard information", "DMI: missing base board"},
    {StructureKind::System, "Extracted system information", "DMI: missing system"},
    {StructureKind::Enclosure, "Extracted enclosure information", "DMI: missing chassis/enclosure"},
}};

// The serial seen so far for each row of IDENTITY_FIELDS; empty until a
// structure of that kind is seen. An empty string is a value, not a gap.
using IdentitySlots = std::array<std::optional<std::string>, IDENTITY_FIELDS.size()>;

// Copies the serial out of the table: the identity must not refer into
// bytes it does not own.
std::string owned_copy(SmbiosString bytes) { return std::string(bytes.begin(), bytes.end()); }

// The last structure of a kind wins, so every one overwrites its slot.
void keep_serial(const SmbiosStructure& structure, IdentitySlots& slots) {
  for (std::size_t i = 0; i < IDENTITY_FIELDS.size(); ++i) {
    if (IDENTITY_FIELDS[i].kind != structure.kind) continue;
    slots[i] = owned_copy(structure.serial_number);
    if (log_enabled(LogLevel::Debug)) log_message(LogLevel::Debug, IDENTITY_FIELDS[i].extracted_message);
    return;
  }
}

void log_structure_error(const StructureError& error) {
  if (!log_enabled(LogLevel::Error)) return;
  log_message(LogLevel::Error, "DMI structures reading error: " + error.text());
}

// Walks until the end of the table or the first structure that cannot be
// decoded; structures behind a malformed one are not trusted for identity.
IdentitySlots collect_serials(const SmbiosEntryPoint& entry_point, std::span<const std::uint8_t> table) {
  IdentitySlots slots;
  StructureWalk walk = walk_structures(entry_point, table);
  for (;;) {
    const WalkStep step = next_structure(walk);
    if (std::holds_alternative<EndOfTable>(step)) break;
    if (const auto* error = std::get_if<StructureError>(&step)) {
      log_structure_error(*error);
      break;
    }
    keep_serial(std::get<SmbiosStructure>(step), slots);
  }
  return slots;
}

}  // namespace

std::expected<HardwareIdentity, ErrorChain> extract_hardware_identity(const SmbiosEntryPoint& entry_point,
                                                                      std::span<const std::uint8_t> table) {
  IdentitySlots slots = collect_serials(entry_point, table);
  for (std::size_t i = 0; i < IDENTITY_FIELDS.size(); ++i) {
    if (!slots[i]) return std::unexpected(ErrorChain::from_message(std::string(IDENTITY_FIELDS[i].missing_message)));
  }
  return HardwareIdentity{
      .baseboard_serial = std::move(*slots[0]),
      .system_serial = std::move(*slots[1]),
      .chassis_serial = std::move(*slots[2]),
  };
}

}  // namespace tavik

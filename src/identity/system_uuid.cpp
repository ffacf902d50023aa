// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/system_uuid.h"

#include <variant>

#include "identity/hex_text.h"
#include "smbios/structure_walk.h"

namespace tavik {

std::string SystemUuid::to_text() const { return hex_text(bytes); }

std::vector<SystemUuid> collect_system_uuids(const SmbiosEntryPoint& entry_point,
                                             std::span<const std::uint8_t> table) {
  std::vector<SystemUuid> uuids;
  // Unlike the identity walk, this one looks past malformed structures: a
  // broken structure elsewhere in the table says nothing about the UUID.
  // The walk gives a System structure its UUID only from SMBIOS 2.1 on, and
  // ends by itself after a structure it cannot step past.
  StructureWalk walk = walk_structures(entry_point, table);
  for (WalkStep step = next_structure(walk); !std::holds_alternative<EndOfTable>(step);
       step = next_structure(walk)) {
    const auto* structure = std::get_if<SmbiosStructure>(&step);
    if (structure && structure->kind == StructureKind::System && structure->uuid) {
      uuids.push_back(SystemUuid{*structure->uuid});
    }
  }
  return uuids;
}

// Only the count matters: two equal UUIDs are as ambiguous as two different
// ones, since either could be a copy the firmware failed to clear.
std::expected<SystemUuid, ErrorChain> exactly_one_uuid(std::span<const SystemUuid> uuids) {
  if (uuids.empty()) return std::unexpected(ErrorChain::from_message("DMI contains no system-uuid"));
  if (uuids.size() > 1) return std::unexpected(ErrorChain::from_message("DMI contains multiple system-uuid's"));
  return uuids.front();
}

std::expected<SystemUuid, ErrorChain> take_system_uuid(const SmbiosEntryPoint& entry_point,
                                                       std::span<const std::uint8_t> table) {
  return exactly_one_uuid(collect_system_uuids(entry_point, table));
}

}  // namespace tavik

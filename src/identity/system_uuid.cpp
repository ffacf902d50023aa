#include "identity/system_uuid.h"

#include <variant>

#include "identity/hex_text.h"
#include "smbios/structure_walk.h"

namespace tavik {
namespace {

// SMBIOS 2.0 System structures have no UUID field, whatever their length;
// bytes at 08h there belong to nothing and must not be read as a UUID.
bool declares_uuid_field(const SmbiosEntryPoint& entry_point) {
  return entry_point.major > 2 || (entry_point.major == 2 && entry_point.minor >= 1);
}

}  // namespace

std::string SystemUuid::to_text() const { return hex_text(bytes); }

std::vector<SystemUuid> collect_system_uuids(const SmbiosEntryPoint& entry_point,
                                             std::span<const std::uint8_t> table) {
  std::vector<SystemUuid> uuids;
  if (!declares_uuid_field(entry_point)) return uuids;
  // Unlike the identity walk, this one looks past malformed structures: a
  // broken structure elsewhere in the table says nothing about the UUID.
  StructureWalk walk = walk_structures(entry_point, table);
  for (;;) {
    const std::uint32_t offset_before = walk.offset;
    const WalkStep step = next_structure(walk);
    if (std::holds_alternative<EndOfTable>(step)) break;
    // An error that leaves the walk where it was is a structure it cannot
    // step past; nothing behind it will ever be yielded, so stop here rather
    // than rely on how many more calls the walk needs to say so.
    if (std::holds_alternative<StructureError>(step) && walk.offset == offset_before) break;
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

// Placeholder until the structure table is walked.
#include "smbios/structure_walk.h"

namespace tavik {

std::string StructureError::text() const { return {}; }

StructureWalk walk_structures(const SmbiosEntryPoint& entry_point, std::span<const std::uint8_t> table) {
  return StructureWalk{table, entry_point.table_length, 0, entry_point.major, entry_point.minor};
}

WalkStep next_structure(StructureWalk&) { return EndOfTable{}; }

}  // namespace tavik

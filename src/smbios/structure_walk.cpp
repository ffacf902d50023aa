// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/structure_walk.h"

#include <algorithm>
#include <limits>

#include "smbios/string_set.h"
#include "smbios/structure_decoding.h"

namespace tavik {
namespace {

constexpr std::uint64_t HEADER_LENGTH = 4;
constexpr std::uint8_t END_OF_TABLE_TYPE = 127;
constexpr SmbiosVersion END_OF_TABLE_ENDS_WALK_SINCE{3, 0};

// Offsets are 32-bit, so the walk looks at no more than the first 4 GiB of
// bytes; a string set that runs past them counts as unterminated.
std::span<const std::uint8_t> addressable(std::span<const std::uint8_t> table) {
  return table.first(std::min<std::size_t>(table.size(), std::numeric_limits<std::uint32_t>::max()));
}

// Makes every later call report the end of the table.
void end_walk_at_offset(StructureWalk& walk) { walk.table_length = std::min(walk.table_length, walk.offset); }

// Nothing behind a structure the walk cannot step past can be located, so
// after reporting it the walk ends. This also bounds the calls of a caller
// that asks again after every error.
StructureError stepping_error(StructureWalk& walk, StructureError error) {
  end_walk_at_offset(walk);
  return error;
}

}  // namespace

StructureWalk walk_structures(const SmbiosEntryPoint& entry_point, std::span<const std::uint8_t> table) {
  return StructureWalk{table, entry_point.table_length, 0, entry_point.version};
}

WalkStep next_structure(StructureWalk& walk) {
  const auto bytes = addressable(walk.table);
  const std::uint64_t offset = walk.offset;
  if (offset + HEADER_LENGTH > walk.table_length) return EndOfTable{};

  // Firmware may declare a longer table than it supplies; the structures
  // that were supplied whole are kept, and a header cut off ends the walk.
  if (offset + HEADER_LENGTH > bytes.size()) {
    end_walk_at_offset(walk);
    return EndOfTable{};
  }
  const std::uint8_t type = bytes[offset];
  const std::uint8_t length = bytes[offset + 1];
  // A structure shorter than its own header has no place for its strings,
  // so nothing after it can be found. Real firmware pads the table with
  // zero bytes after its last structure, which reads as a length of 0:
  // ending the walk here keeps such a table healthy instead of reporting
  // an error on every run.
  if (length < HEADER_LENGTH) {
    end_walk_at_offset(walk);
    return EndOfTable{};
  }

  const std::uint64_t strings_at = offset + length;
  if (strings_at >= walk.table_length || strings_at > bytes.size()) {
    return stepping_error(walk, {.kind = StructureError::Kind::BeyondTable, .offset = walk.offset, .length = length});
  }
  // The zero pair may lie past table_length: only the bytes bound it.
  const auto strings_size = string_set_size(bytes.subspan(strings_at));
  if (!strings_size) {
    return stepping_error(walk, {.kind = StructureError::Kind::StringsUnterminated, .offset = walk.offset});
  }

  const StructureBytes structure{bytes.subspan(offset, length), bytes.subspan(strings_at, *strings_size)};
  // Moving on before decoding leaves a structure that fails to decode
  // behind: the caller may go on with the next one.
  walk.offset = static_cast<std::uint32_t>(strings_at + *strings_size);
  // From SMBIOS 3 on table_length is only a maximum size, so End-of-Table
  // marks the end; under SMBIOS 2 table_length is the exact size and the
  // walk goes on to it.
  if (type == END_OF_TABLE_TYPE && walk.version.at_least(END_OF_TABLE_ENDS_WALK_SINCE)) end_walk_at_offset(walk);

  auto decoded = decode_structure(structure, walk.version);
  if (!decoded) return decoded.error();
  return *decoded;
}

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "smbios/entry_point.h"
#include "smbios/smbios_version.h"
#include "smbios/structure.h"

namespace tavik {

// The walk has reported the end of the table.
struct EndOfTable {};

using WalkStep = std::variant<EndOfTable, SmbiosStructure, StructureError>;

// One pass over the structure table. The walk lends the table bytes; it
// does not own them.
struct StructureWalk {
  std::span<const std::uint8_t> table;
  // Where the walk ends. It only shrinks: to the end of an End-of-Table
  // structure from SMBIOS 3 on, and to `offset` when the walk stops at a
  // structure it cannot step past.
  std::uint32_t table_length = 0;
  // The next structure. It only moves forward.
  std::uint32_t offset = 0;
  SmbiosVersion version;
};

StructureWalk walk_structures(const SmbiosEntryPoint& entry_point, std::span<const std::uint8_t> table);

// The next structure in table order, the reason it cannot be yielded, or the
// end of the table. A structure that fails to decode is stepped over, so the
// next call yields the one after it; a structure the walk cannot step past
// (BeyondTable or StringsUnterminated while stepping) is the last result
// before the end. Once the end is reported, every later call reports it.
WalkStep next_structure(StructureWalk& walk);

}  // namespace tavik

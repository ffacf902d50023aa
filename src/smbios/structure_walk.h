// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "smbios/entry_point.h"

namespace tavik {

// A string of a structure's string set: its exact bytes, without the
// terminating zero, unchecked and untrimmed. Refers into the table bytes.
using SmbiosString = std::span<const std::uint8_t>;

using SmbiosUuid = std::array<std::uint8_t, 16>;

enum class StructureKind : std::uint8_t {
  System,     // type 1
  BaseBoard,  // type 2
  Enclosure,  // type 3
  OtherKind,  // every other type
};

// One structure the walk yields.
struct SmbiosStructure {
  StructureKind kind = StructureKind::OtherKind;
  std::uint8_t type = 0;
  std::uint16_t handle = 0;
  // Serial Number (07h) of System, BaseBoard and Enclosure; empty otherwise.
  SmbiosString serial_number;
  // The 16 bytes at 08h of a System structure, as stored; only from SMBIOS
  // 2.1 on and only when the structure is long enough to hold them.
  std::optional<SmbiosUuid> uuid;
};

// Why the walk cannot yield a structure.
struct StructureError {
  enum class Kind : std::uint8_t { BeyondTable, StringsUnterminated, BadStringNumber };

  Kind kind = Kind::BeyondTable;
  std::uint32_t offset = 0;        // BeyondTable, StringsUnterminated
  std::uint8_t length = 0;         // BeyondTable
  std::string_view kind_name;      // BadStringNumber: "Bios", "System", ...
  std::uint16_t handle = 0;        // BadStringNumber
  std::uint8_t string_number = 0;  // BadStringNumber

  std::string text() const;
  bool operator==(const StructureError&) const = default;
};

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
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
};

StructureWalk walk_structures(const SmbiosEntryPoint& entry_point, std::span<const std::uint8_t> table);

// The next structure in table order, the reason it cannot be yielded, or the
// end of the table. A structure that fails to decode is stepped over, so the
// next call yields the one after it; a structure the walk cannot step past
// (BeyondTable or StringsUnterminated while stepping) is the last result
// before the end. Once the end is reported, every later call reports it.
WalkStep next_structure(StructureWalk& walk);

}  // namespace tavik

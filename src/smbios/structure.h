// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// The types that the structure walk, the string sets and the decoding of a
// structure share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// The bytes of one structure that the walk has stepped over.
struct StructureBytes {
  // From the type byte on, as many bytes as the length byte says (at least
  // the 4-byte header), so an SMBIOS offset indexes it directly.
  std::span<const std::uint8_t> formatted;
  // The string set, through its terminating pair of zero bytes.
  std::span<const std::uint8_t> string_set;
};

}  // namespace tavik

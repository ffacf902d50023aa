// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "smbios/structure_walk.h"

namespace tavik {

// The SMBIOS version that the entry point declares.
struct SmbiosVersion {
  std::uint8_t major = 0;
  std::uint8_t minor = 0;

  constexpr bool at_least(SmbiosVersion other) const {
    return major > other.major || (major == other.major && minor >= other.minor);
  }
};

// The bytes of one structure that the walk has stepped over.
struct StructureBytes {
  // From the type byte on, as many bytes as the length byte says (at least
  // the 4-byte header), so an SMBIOS offset indexes it directly.
  std::span<const std::uint8_t> formatted;
  // The string set, through its terminating pair of zero bytes.
  std::span<const std::uint8_t> string_set;
  // How many strings the set holds, counted as the walk stepped over it, so
  // that checking a string number needs no further pass over the set.
  std::size_t string_count = 0;
};

// Decodes a structure by its type and the declared version: checks the
// string numbers the type's layout holds and, for the System, BaseBoard and
// Enclosure types, takes out the values the tool uses.
std::expected<SmbiosStructure, StructureError> decode_structure(const StructureBytes& structure, SmbiosVersion version);

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "smbios/smbios_version.h"

namespace tavik {

enum class EntryPointFormat : std::uint8_t {
  Bits32,  // "_SM_"
  Bits64,  // "_SM3_"
};

// A validated SMBIOS entry point: its format, the fields the tool reads, and
// all its bytes as read (from the anchor, as many as its length byte says).
struct SmbiosEntryPoint {
  EntryPointFormat format = EntryPointFormat::Bits32;
  SmbiosVersion version;
  // 16-bit structure table length (Bits32) or 32-bit maximum size (Bits64).
  std::uint32_t table_length = 0;
  std::vector<std::uint8_t> bytes;
};

// Why no entry point was accepted.
struct EntryPointError {
  enum class Kind : std::uint8_t { AnchorNotFound, VersionBelowTwo, SizeInvalid, ChecksumInvalid };

  Kind kind = Kind::AnchorNotFound;
  // The major byte, the byte count or the 8-bit sum; unused for AnchorNotFound.
  std::uint8_t value = 0;

  std::string text() const;
  bool operator==(const EntryPointError&) const = default;
};

// Finds and checks the entry point in the whole entry point file.
std::expected<SmbiosEntryPoint, EntryPointError> locate_entry_point(std::span<const std::uint8_t> bytes);

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "error/error_chain.h"
#include "smbios/entry_point.h"

namespace tavik {

// The 16 bytes of a System Information UUID field, as stored.
struct SystemUuid {
  std::array<std::uint8_t, 16> bytes{};

  // 32 upper-case hexadecimal digits in stored order, no hyphens.
  std::string to_text() const;
  bool operator==(const SystemUuid&) const = default;
};

// Every UUID of a decodable System structure, in table order. Passes over
// malformed structures and walks to the end of the table.
std::vector<SystemUuid> collect_system_uuids(const SmbiosEntryPoint& entry_point,
                                             std::span<const std::uint8_t> table);

// The one UUID, or "DMI contains no system-uuid" /
// "DMI contains multiple system-uuid's".
std::expected<SystemUuid, ErrorChain> exactly_one_uuid(std::span<const SystemUuid> uuids);

std::expected<SystemUuid, ErrorChain> take_system_uuid(const SmbiosEntryPoint& entry_point,
                                                       std::span<const std::uint8_t> table);

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "smbios/structure.h"

namespace tavik {

// Where a string set ends and how many strings it holds, found in one pass.
struct StringSetExtent {
  // Everything up to and including the first two consecutive zero bytes.
  std::size_t size = 0;
  // The non-empty pieces between its zero bytes: the valid string numbers
  // are 1 to `strings`.
  std::size_t strings = 0;
};

// The extent of the string set that starts at `bytes[0]`. None when the
// bytes hold no pair of consecutive zero bytes.
std::optional<StringSetExtent> measure_string_set(std::span<const std::uint8_t> bytes);

// String `number` of a string set (numbered from 1; the empty pieces between
// zero bytes are not counted). Number 0 is the empty string. None when the
// set has fewer strings.
std::optional<SmbiosString> find_string(std::span<const std::uint8_t> string_set, std::uint8_t number);

}  // namespace tavik

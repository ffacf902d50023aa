// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "smbios/structure.h"

namespace tavik {

// The size of the string set that starts at `bytes[0]`: everything up to
// and including the first two consecutive zero bytes. None when the bytes
// hold no such pair.
std::optional<std::size_t> string_set_size(std::span<const std::uint8_t> bytes);

// String `number` of a string set (numbered from 1; the empty pieces between
// zero bytes are not counted). Number 0 is the empty string. None when the
// set has fewer strings. The one place that knows how strings are counted:
// a string number is valid exactly when this finds its string.
std::optional<SmbiosString> find_string(std::span<const std::uint8_t> string_set, std::uint8_t number);

}  // namespace tavik

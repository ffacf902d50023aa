// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavik {

// Two upper-case hexadecimal digits per byte, high half first, no separators.
std::string hex_text(std::span<const std::uint8_t> bytes);

}  // namespace tavik

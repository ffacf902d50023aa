// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavik::fixtures {

// Upper-case hexadecimal of `bytes`, written here rather than taken from the
// tool so that tests compare the tool's text with an independent one.
inline std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string out;
  for (const std::uint8_t byte : bytes) {
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 0x0F];
  }
  return out;
}

}  // namespace tavik::fixtures

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/decimal_text.h"

#include <charconv>

namespace tavik {

void append_decimal(std::string& out, std::uint32_t value) {
  char digits[10];  // 4294967295 has ten digits
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace tavik

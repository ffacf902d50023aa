// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/string_set.h"

#include <cstring>

namespace tavik {
namespace {

// Index of the first zero byte at or after `from`, or `bytes.size()`.
std::size_t next_zero(std::span<const std::uint8_t> bytes, std::size_t from) {
  if (from >= bytes.size()) return bytes.size();
  const void* zero = std::memchr(bytes.data() + from, 0, bytes.size() - from);
  return zero == nullptr ? bytes.size()
                         : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data());
}

}  // namespace

std::optional<std::size_t> string_set_size(std::span<const std::uint8_t> bytes) {
  for (std::size_t from = 0;;) {
    const std::size_t zero = next_zero(bytes, from);
    if (zero + 1 >= bytes.size()) return std::nullopt;
    if (bytes[zero + 1] == 0) return zero + 2;
    // The byte after this zero is not one, so no zero byte before the one
    // after it can begin the pair.
    from = zero + 2;
  }
}

std::optional<SmbiosString> find_string(std::span<const std::uint8_t> string_set, std::uint8_t number) {
  if (number == 0) return SmbiosString{};
  unsigned seen = 0;
  for (std::size_t start = 0; start < string_set.size();) {
    const std::size_t end = next_zero(string_set, start);
    if (end > start && ++seen == number) return string_set.subspan(start, end - start);
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace tavik

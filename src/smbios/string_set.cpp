// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/string_set.h"

#include <bit>
#include <cstring>

namespace tavik {
namespace {

// The set is scanned eight bytes at a time: string sets are short, and a
// word-wide test of all eight bytes costs less than a library call per
// zero byte. Bit 8i+7 of a mask stands for byte i of the word.
constexpr std::size_t WORD = sizeof(std::uint64_t);
constexpr std::uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
constexpr std::uint64_t LAST_BYTE_BIT = 0x8000000000000000ULL;

// Up to eight bytes in memory order (little-endian); the bytes past the end
// read as FFh, which is not zero and so ends no string. A whole word is one
// load; only the last few bytes of the table take the slower copy.
std::uint64_t load_word(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint64_t word = ~std::uint64_t{0};
  if (bytes.size() - at >= WORD) {
    std::memcpy(&word, bytes.data() + at, WORD);
  } else {
    std::memcpy(&word, bytes.data() + at, bytes.size() - at);
  }
  if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
  return word;
}

// The high bit of every byte that is zero. Exact: adding 7Fh to the low
// seven bits of a byte carries into its high bit unless they are all zero,
// and never carries into the next byte.
std::uint64_t zero_bytes(std::uint64_t word) {
  return ~(((word & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | word) & HIGH_BITS;
}

// How many bytes a mask of high bits marks. Each byte of the shifted mask
// is 0 or 1, and the multiplication sums all eight into the top byte; this
// avoids a library call for popcount on processors without the instruction.
std::size_t marked_bytes(std::uint64_t mask) {
  return static_cast<std::size_t>((((mask >> 7) * 0x0101010101010101ULL) >> 56));
}

// Index of the first zero byte at or after `from`, or `bytes.size()`.
std::size_t next_zero(std::span<const std::uint8_t> bytes, std::size_t from) {
  if (from >= bytes.size()) return bytes.size();
  const void* zero = std::memchr(bytes.data() + from, 0, bytes.size() - from);
  return zero == nullptr ? bytes.size()
                         : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data());
}

}  // namespace

std::optional<StringSetExtent> measure_string_set(std::span<const std::uint8_t> bytes) {
  // Whether the byte before the current word is zero: for a pair, nothing
  // stands before the set; for the end of a string, the start of the set
  // counts as a zero, so a leading zero byte ends no string.
  std::uint64_t zero_before_for_pair = 0;
  std::uint64_t zero_before_for_string = 1;
  std::size_t strings = 0;
  for (std::size_t at = 0; at < bytes.size(); at += WORD) {
    const std::uint64_t zeros = zero_bytes(load_word(bytes, at));
    // A zero byte whose predecessor is zero ends a pair; one whose
    // predecessor is not ends a string.
    const std::uint64_t pair_ends = zeros & ((zeros << 8) | (zero_before_for_pair << 7));
    const std::uint64_t string_ends = zeros & ~((zeros << 8) | (zero_before_for_string << 7));
    if (pair_ends != 0) {
      const std::uint64_t up_to_pair = pair_ends ^ (pair_ends - 1);
      const auto last = static_cast<std::size_t>(std::countr_zero(pair_ends)) / 8;
      strings += marked_bytes(string_ends & up_to_pair);
      return StringSetExtent{.size = at + last + 1, .strings = strings};
    }
    strings += marked_bytes(string_ends);
    zero_before_for_pair = zero_before_for_string = (zeros & LAST_BYTE_BIT) != 0;
  }
  return std::nullopt;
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

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "smbios/string_set.h"

namespace tavik {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

struct ExtentCase {
  const char* name;
  Bytes bytes;
  std::optional<std::size_t> size;
  std::size_t strings = 0;
};

// How many strings the set of `size` bytes holds, as the lookup counts
// them: the highest number it finds, checked against the next one.
std::size_t strings_found(const Bytes& bytes, std::size_t size) {
  const std::span<const std::uint8_t> set(bytes.data(), size);
  std::size_t count = 0;
  while (count < 255 && find_string(set, static_cast<std::uint8_t>(count + 1))) ++count;
  return count;
}

// The cases put zero bytes and pairs on both sides of 8-byte steps, where
// a word-wide scan would change words.
TEST(StringSetExtent, FindsTheEndAndCountsTheStrings) {
  using namespace std::string_view_literals;
  const ExtentCase cases[] = {
      {"empty", {}, std::nullopt},
      {"one zero byte", {0}, std::nullopt},
      {"no pair", {'a', 'b'}, std::nullopt},
      {"strings without a pair", {'a', 0, 'b', 0}, std::nullopt},
      {"no strings", {0, 0}, 2, 0},
      {"no strings, more zero bytes after", {0, 0, 0, 0}, 2, 0},
      {"one string", {'a', 0, 0}, 3, 1},
      {"three strings", {'a', 0, 'b', 0, 'c', 0, 0}, 7, 3},
      {"a second set after the pair", {'a', 0, 'b', 0, 0, 'c', 0, 0}, 5, 2},
      {"leading zero byte ends no string", {0, 'a', 0, 0}, 4, 1},
      {"pair inside the first step", bytes_of("abcdef\0\0"sv), 8, 1},
      {"pair across the first step", bytes_of("abcdefg\0\0"sv), 9, 1},
      {"pair at the start of the second step", bytes_of("abcdefgh\0\0"sv), 10, 1},
      {"string ending at the last byte of a step", bytes_of("abcdefg\0h\0\0"sv), 11, 2},
      {"leading zero, pair across the step", bytes_of("\0abcdef\0\0"sv), 9, 1},
      {"eight strings", bytes_of("a\0b\0c\0d\0e\0f\0g\0h\0\0"sv), 17, 8},
      {"long string", bytes_of("abcdefghijklmnopqrstuvwxyz\0\0"sv), 28, 1},
      {"bytes that are not zero but look alike", {0x01, 0, 0x80, 0, 0xFF, 0, 0x7F, 0, 0, 0x01}, 9, 4},
      {"bytes after the pair are not looked at", bytes_of("a\0\0b\0\0"sv), 3, 1},
      {"single zero at the end of a step", bytes_of("abcdefg\0"sv), std::nullopt},
      {"single zeros only", bytes_of("abcdefghi\0j\0k"sv), std::nullopt},
  };
  for (const ExtentCase& c : cases) {
    const auto size = string_set_size(c.bytes);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.name;
    if (!size) continue;
    EXPECT_EQ(*size, *c.size) << c.name;
    EXPECT_EQ(strings_found(c.bytes, *size), c.strings) << c.name;
  }
}

struct Extent {
  std::size_t size;
  std::size_t strings;
};

// The extent a byte at a time, the plain way.
std::optional<Extent> reference_extent(const Bytes& bytes) {
  std::size_t strings = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != 0) continue;
    if (i > 0 && bytes[i - 1] == 0) return Extent{.size = i + 1, .strings = strings};
    if (i > 0) ++strings;
  }
  return std::nullopt;
}

TEST(StringSetExtent, AgreesWithAByteByByteScanOnRandomSets) {
  std::mt19937 random(20240613);
  // Few distinct values, so that zeros, pairs and bytes that trip up
  // word-wide zero tests (01h, 7Fh, 80h, FFh) come often.
  const std::uint8_t values[] = {0, 0, 0, 0x01, 0x7F, 0x80, 0xFF, 'a'};
  for (int round = 0; round < 20000; ++round) {
    Bytes bytes(random() % 40);
    for (auto& byte : bytes) byte = values[random() % std::size(values)];
    const auto expected = reference_extent(bytes);
    const auto size = string_set_size(bytes);
    ASSERT_EQ(size.has_value(), expected.has_value()) << "round " << round;
    if (!size) continue;
    ASSERT_EQ(*size, expected->size) << "round " << round;
    ASSERT_EQ(strings_found(bytes, *size), expected->strings) << "round " << round;
  }
}

}  // namespace
}  // namespace tavik

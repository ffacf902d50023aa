// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/entry_point.h"

#include <gtest/gtest.h>

#include <string>

#include "smbios_builder.h"

namespace tavik {
namespace {

using testing::Bytes;
using testing::entry_point_32;
using testing::entry_point_64;

Bytes concat(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Bytes zeros(std::size_t count) { return Bytes(count, 0); }

Bytes first_bytes(Bytes bytes, std::size_t count) {
  bytes.resize(count);
  return bytes;
}

Bytes with_byte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

std::string outcome(const Bytes& bytes) {
  const auto located = locate_entry_point(bytes);
  return located ? "accepted" : located.error().text();
}

struct Case {
  const char* name;
  Bytes input;
  std::string outcome;
};

constexpr char NOT_FOUND[] = "Input did not contain a valid SMBIOS entry point";
constexpr char SIZE[] = "Input contained an invalid-sized SMBIOS entry: ";
constexpr char VERSION[] = "Input version number was below 2.0: ";
constexpr char CHECKSUM[] = "SMBIOS entry point has an invalid checksum: ";

TEST(LocateEntryPoint, FindsAnchorsOnlyAtSixteenByteSteps) {
  const Bytes good = entry_point_32(2, 8, 0x400);
  const Case cases[] = {
      {"empty input", {}, NOT_FOUND},
      {"only zeros", zeros(64), NOT_FOUND},
      {"anchor at offset 0", good, "accepted"},
      {"anchor at offset 16", concat(zeros(16), good), "accepted"},
      {"anchor at offset 48", concat(zeros(48), entry_point_64(3, 2, 0x1000)), "accepted"},
      {"anchor at offset 8", concat(zeros(8), good), NOT_FOUND},
      {"anchor at offset 17", concat(zeros(17), good), NOT_FOUND},
      {"three bytes of \"_SM_\" at a step", concat(zeros(16), Bytes{'_', 'S', 'M'}), NOT_FOUND},
      {"four bytes of \"_SM3_\" at a step", concat(zeros(16), Bytes{'_', 'S', 'M', '3'}), NOT_FOUND},
      {"intermediate anchor alone", concat(zeros(16), Bytes{'_', 'D', 'M', 'I', '_'}), NOT_FOUND},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.input), c.outcome) << c.name;
}

TEST(LocateEntryPoint, ChecksRunInTheirOrder) {
  const Case cases[] = {
      // Fewer bytes than the smallest entry point, counted from the anchor.
      {"_SM_ with 20 bytes left", first_bytes(entry_point_32(2, 8, 0x400), 20), SIZE + std::string("20")},
      {"_SM3_ with 23 bytes left", first_bytes(entry_point_64(3, 2, 0x400), 23), SIZE + std::string("23")},
      {"_SM_ in the last 4 bytes", concat(zeros(16), Bytes{'_', 'S', 'M', '_'}), SIZE + std::string("4")},
      // A length byte below the layout's size, even with bytes to spare.
      {"_SM_ length byte 30", concat(entry_point_32(2, 8, 0x400, 30), zeros(10)), SIZE + std::string("30")},
      {"_SM3_ length byte 23", concat(entry_point_64(3, 2, 0x400, 23), zeros(10)), SIZE + std::string("23")},
      {"length byte checked before version", concat(entry_point_32(1, 0, 0x400, 30), zeros(10)),
       SIZE + std::string("30")},
      // The version.
      {"_SM_ major 1", entry_point_32(1, 9, 0x400), VERSION + std::string("1")},
      {"_SM3_ major 0", entry_point_64(0, 0, 0x400), VERSION + std::string("0")},
      {"version checked before the length fits", with_byte(entry_point_32(1, 0, 0x400), 0x05, 40),
       VERSION + std::string("1")},
      // A length byte larger than what is there.
      {"_SM_ length byte 40 with 31 bytes", with_byte(entry_point_32(2, 8, 0x400), 0x05, 40), SIZE + std::string("31")},
      {"_SM3_ length byte 255 with 24 bytes", with_byte(entry_point_64(3, 0, 0x400), 0x06, 255),
       SIZE + std::string("24")},
      // The checksum.
      {"_SM_ sum 5", entry_point_32(2, 8, 0x400, 31, 5), CHECKSUM + std::string("5")},
      {"_SM3_ sum 255", entry_point_64(3, 2, 0x400, 24, 255), CHECKSUM + std::string("255")},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.input), c.outcome) << c.name;
}

TEST(LocateEntryPoint, FirstAnchorDecidesEvenWhenBroken) {
  const Bytes bad = entry_point_32(2, 8, 0x400, 31, 7);
  EXPECT_EQ(outcome(concat(concat(bad, Bytes{0}), entry_point_32(2, 8, 0x400))), CHECKSUM + std::string("7"));
}

TEST(LocateEntryPoint, Accepts64BitEntryPoint) {
  const auto located = locate_entry_point(entry_point_64(3, 2, 0x00012345));
  ASSERT_TRUE(located) << located.error().text();
  EXPECT_EQ(located->format, EntryPointFormat::Bits64);
  EXPECT_EQ(located->version, (SmbiosVersion{3, 2}));
  EXPECT_EQ(located->table_length, 0x00012345u);
  EXPECT_EQ(located->bytes, entry_point_64(3, 2, 0x00012345));
}

TEST(LocateEntryPoint, Accepts32BitEntryPointAndKeepsOnlyItsBytes) {
  const Bytes entry = entry_point_32(2, 7, 0xBEEF);
  const auto located = locate_entry_point(concat(concat(zeros(32), entry), Bytes{0xAA, 0xBB}));
  ASSERT_TRUE(located) << located.error().text();
  EXPECT_EQ(located->format, EntryPointFormat::Bits32);
  EXPECT_EQ(located->version, (SmbiosVersion{2, 7}));
  EXPECT_EQ(located->table_length, 0xBEEFu);
  EXPECT_EQ(located->bytes, entry);
}

TEST(LocateEntryPoint, LongerEntryPointIsSummedOverItsLengthByte) {
  // Seen in real firmware: "_SM_" with length byte 32.
  const Bytes entry = entry_point_32(2, 3, 0x700, 32);
  const auto located = locate_entry_point(concat(entry, Bytes{0x01, 0x02}));
  ASSERT_TRUE(located) << located.error().text();
  EXPECT_EQ(located->bytes.size(), 32u);
}

TEST(LocateEntryPoint, IgnoresIntermediateAnchorAndChecksum) {
  Bytes entry = entry_point_32(2, 8, 0x400);
  // Swap two bytes inside the intermediate area: the sum stays 0, but the
  // intermediate anchor and its checksum no longer hold.
  std::swap(entry[0x10], entry[0x15]);
  EXPECT_EQ(outcome(entry), "accepted");
}

}  // namespace
}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/entry_point.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "smbios_builder.h"

namespace tavik {
namespace {

using fixtures::Bytes;
using fixtures::entry_point_32;
using fixtures::entry_point_64;

Bytes concat(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Bytes zeros(std::size_t count) { return Bytes(count, 0); }

Bytes resized(Bytes bytes, std::size_t size) {
  bytes.resize(size, 0);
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

// An entry point file that is refused, and the reason given. A run puts
// "Unable to find a SMBIOS entry point: " before it, whatever the reason
// (tests/unit/run_files_and_log_test.cpp).
struct Refusal {
  const char* name;
  Bytes entry_point_file;
  std::string reason;
};

const std::string NOT_FOUND = "Input did not contain a valid SMBIOS entry point";
const std::string SIZE = "Input contained an invalid-sized SMBIOS entry: ";
const std::string VERSION = "Input version number was below 2.0: ";
const std::string CHECKSUM = "SMBIOS entry point has an invalid checksum: ";

std::vector<Refusal> refusals() {
  const Bytes good = entry_point_32(2, 8, 0x400);
  return {
      // No anchor where one is sought: at multiples of 16 only.
      {"empty file", {}, NOT_FOUND},
      {"only zeros", zeros(64), NOT_FOUND},
      {"anchor at offset 8", concat(zeros(8), good), NOT_FOUND},
      {"anchor at offset 17", concat(zeros(17), good), NOT_FOUND},
      {"three bytes of \"_SM_\" at the start", {'_', 'S', 'M'}, NOT_FOUND},
      {"three bytes of \"_SM_\" at a step", concat(zeros(16), {'_', 'S', 'M'}), NOT_FOUND},
      {"four bytes of \"_SM3_\" at a step", concat(zeros(16), {'_', 'S', 'M', '3'}), NOT_FOUND},
      {"intermediate anchor alone", concat(zeros(16), {'_', 'D', 'M', 'I', '_'}), NOT_FOUND},
      // The checks then run in their order. Fewer bytes than the smallest
      // entry point, counted from the anchor:
      {"_SM_ with 20 bytes left", resized(good, 20), SIZE + "20"},
      {"_SM3_ with 23 bytes left", resized(entry_point_64(3, 2, 0x400), 23), SIZE + "23"},
      {"_SM3_ with 10 bytes left", resized(entry_point_64(3, 2, 0x400), 10), SIZE + "10"},
      {"_SM_ in the last 4 bytes", concat(zeros(16), {'_', 'S', 'M', '_'}), SIZE + "4"},
      // A length byte below the layout's size, even with bytes to spare, so
      // that the length byte is what is refused:
      {"_SM_ length byte 30", concat(entry_point_32(2, 8, 0x400, 30), zeros(10)), SIZE + "30"},
      {"_SM3_ length byte 23", concat(entry_point_64(3, 2, 0x400, 23), zeros(10)), SIZE + "23"},
      {"length byte checked before version", concat(entry_point_32(1, 0, 0x400, 30), zeros(10)), SIZE + "30"},
      // The version:
      {"_SM_ major 1", entry_point_32(1, 9, 0x400), VERSION + "1"},
      {"_SM3_ major 0", entry_point_64(0, 0, 0x400), VERSION + "0"},
      {"version checked before the length fits", with_byte(entry_point_32(1, 0, 0x400), 0x05, 40), VERSION + "1"},
      {"_SM_ major 1 cut short", resized(entry_point_32(1, 0, 0x400, 40), 35), VERSION + "1"},
      // A length byte larger than what is there:
      {"_SM_ length byte 32 with 31 bytes", with_byte(good, 0x05, 32), SIZE + "31"},
      {"_SM_ length byte 40 with 31 bytes", with_byte(good, 0x05, 40), SIZE + "31"},
      {"_SM_ length byte 40 in 35 bytes", resized(entry_point_32(2, 8, 0x400, 40), 35), SIZE + "35"},
      {"_SM3_ length byte 255 with 24 bytes", with_byte(entry_point_64(3, 0, 0x400), 0x06, 255), SIZE + "24"},
      // The checksum:
      {"_SM_ sum 5", entry_point_32(2, 8, 0x400, 31, 5), CHECKSUM + "5"},
      {"_SM3_ sum 200", entry_point_64(3, 2, 0x400, 24, 200), CHECKSUM + "200"},
      {"_SM3_ sum 255", entry_point_64(3, 2, 0x400, 24, 255), CHECKSUM + "255"},
      // Summed over the length its byte declares, not the layout's least:
      // here only the 25th byte breaks the sum.
      {"_SM3_ of 25 bytes, the last one off", with_byte(entry_point_64(3, 2, 0x400, 25), 24, 7), CHECKSUM + "7"},
      // The first anchor decides, even with a good entry point behind it.
      {"bad sum at 0, good one at 32", concat(concat(entry_point_32(2, 8, 0x400, 31, 7), {0}), good), CHECKSUM + "7"},
      {"bad version at 0, good one at 16", concat(resized(entry_point_32(1, 0, 0x400), 16), good), VERSION + "1"},
  };
}

TEST(LocateEntryPoint, RefusesWithTheReason) {
  for (const Refusal& c : refusals()) EXPECT_EQ(outcome(c.entry_point_file), c.reason) << c.name;
}

TEST(LocateEntryPoint, FindsAnchorsAtSixteenByteSteps) {
  const Bytes good = entry_point_32(2, 8, 0x400);
  EXPECT_EQ(outcome(good), "accepted");
  EXPECT_EQ(outcome(concat(zeros(16), good)), "accepted");
  EXPECT_EQ(outcome(concat(zeros(48), entry_point_64(3, 2, 0x1000))), "accepted");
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

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/entry_point.h"

#include <gtest/gtest.h>

#include <string>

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

std::string outcome(const Bytes& bytes) {
  const auto located = locate_entry_point(bytes);
  return located ? "accepted" : located.error().text();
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

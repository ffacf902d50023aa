// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/hardware_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_machine.h"
#include "smbios_builder.h"

namespace tavik {
namespace {

using testing::baseboard_info;
using testing::bios_with_bad_vendor;
using testing::chassis_info;
using testing::end_of_table;
using testing::fixture_machine;
using testing::other_structure;
using testing::SAMPLE_UUID;
using testing::Structure;
using testing::system_info;
using testing::table;

std::expected<HardwareIdentity, ErrorChain> extract(std::uint8_t major, std::uint8_t minor,
                                                    std::initializer_list<Structure> structures) {
  const auto machine = fixture_machine(major, minor, table(structures));
  return extract_hardware_identity(machine.entry_point, machine.table);
}

std::string failure_of(const std::expected<HardwareIdentity, ErrorChain>& result) {
  return result ? std::string("(identity)") : result.error().message();
}

// A structure whose length byte runs past the end of the table: the walk
// cannot step past it.
Structure runs_past_table() { return other_structure(0x80, 0x40).with_length(0xFF); }

TEST(HardwareIdentity, SerialsInDigestOrderWhateverTheTableOrder) {
  const auto identity = extract(3, 2,
                                {chassis_info("C-1"), other_structure(4, 0x20), system_info("S-1", SAMPLE_UUID),
                                 baseboard_info("B-1"), end_of_table()});
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_EQ(*identity, (HardwareIdentity{"B-1", "S-1", "C-1"}));
}

TEST(HardwareIdentity, LastStructureOfEachTypeWins) {
  const auto identity =
      extract(2, 8,
              {baseboard_info("B-1"), system_info("S-1", SAMPLE_UUID), baseboard_info("B-2", 0x12),
               chassis_info("C-1"), system_info("S-2", SAMPLE_UUID, 0x11), chassis_info("C-2", 0x13), end_of_table()});
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_EQ(*identity, (HardwareIdentity{"B-2", "S-2", "C-2"}));
}

TEST(HardwareIdentity, StringNumberZeroIsAnEmptySerialNotAMissingOne) {
  const auto identity = extract(3, 2, {baseboard_info(""), system_info("", SAMPLE_UUID), chassis_info(""), end_of_table()});
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_EQ(*identity, (HardwareIdentity{"", "", ""}));
}

TEST(HardwareIdentity, BytesPassThroughUnchecked) {
  const auto identity = extract(
      3, 2, {baseboard_info("\xFF\xFE B "), system_info("  S\x80", SAMPLE_UUID), chassis_info("\x01"), end_of_table()});
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_EQ(*identity, (HardwareIdentity{"\xFF\xFE B ", "  S\x80", "\x01"}));
}

TEST(HardwareIdentity, OwnsItsBytes) {
  auto machine = fixture_machine(3, 2, table({baseboard_info("B-1"), system_info("S-1", SAMPLE_UUID),
                                              chassis_info("C-1"), end_of_table()}));
  const auto identity = extract_hardware_identity(machine.entry_point, machine.table);
  std::fill(machine.table.begin(), machine.table.end(), std::uint8_t{'X'});
  machine.table.clear();
  machine.table.shrink_to_fit();
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_EQ(*identity, (HardwareIdentity{"B-1", "S-1", "C-1"}));
}

struct MissingCase {
  const char* name;
  std::expected<HardwareIdentity, ErrorChain> result;
  const char* expected;
};

// The first missing field in digest order names the failure.
TEST(HardwareIdentity, FailureNamesTheFirstMissingStructure) {
  const MissingCase cases[] = {
      {"empty table", extract(3, 2, {}), "DMI: missing base board"},
      {"none of the three", extract(3, 2, {other_structure(0x80), end_of_table()}), "DMI: missing base board"},
      {"system and chassis only",
       extract(3, 2, {system_info("S", SAMPLE_UUID), chassis_info("C"), end_of_table()}), "DMI: missing base board"},
      {"base board only", extract(3, 2, {baseboard_info("B"), end_of_table()}), "DMI: missing system"},
      {"base board and chassis", extract(3, 2, {baseboard_info("B"), chassis_info("C"), end_of_table()}),
       "DMI: missing system"},
      {"base board and system",
       extract(3, 2, {baseboard_info("B"), system_info("S", SAMPLE_UUID), end_of_table()}),
       "DMI: missing chassis/enclosure"},
      // From SMBIOS 3 on the table ends at End-of-Table, whatever follows.
      {"chassis behind End-of-Table, 3.0",
       extract(3, 0, {baseboard_info("B"), system_info("S", SAMPLE_UUID), end_of_table(), chassis_info("C")}),
       "DMI: missing chassis/enclosure"},
      {"chassis behind End-of-Table, 2.8",
       extract(2, 8, {baseboard_info("B"), system_info("S", SAMPLE_UUID), end_of_table(), chassis_info("C")}),
       "(identity)"},
      // A malformed structure ends the walk even when the walk could go on.
      {"malformed structure first",
       extract(3, 2,
               {bios_with_bad_vendor(), baseboard_info("B"), system_info("S", SAMPLE_UUID), chassis_info("C"),
                end_of_table()}),
       "DMI: missing base board"},
      {"malformed system structure",
       extract(3, 2,
               {baseboard_info("B"), system_info("S", SAMPLE_UUID).set(0x05, 9), chassis_info("C"), end_of_table()}),
       "DMI: missing system"},
      {"structure the walk cannot step past",
       extract(3, 2, {baseboard_info("B"), system_info("S", SAMPLE_UUID), runs_past_table(), chassis_info("C")}),
       "DMI: missing chassis/enclosure"},
      {"malformed structure after all three",
       extract(3, 2,
               {baseboard_info("B"), system_info("S", SAMPLE_UUID), chassis_info("C"), bios_with_bad_vendor(),
                end_of_table()}),
       "(identity)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(c.result), c.expected) << c.name;
    if (!c.result) {
      EXPECT_FALSE(c.result.error().cause().has_value()) << c.name;
    }
  }
}

TEST(HardwareIdentity, ValuesSeenBeforeAMalformedStructureStand) {
  const auto identity = extract(3, 2,
                                {baseboard_info("B-1"), system_info("S-1", SAMPLE_UUID), chassis_info("C-1"),
                                 runs_past_table(), baseboard_info("B-2")});
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_EQ(*identity, (HardwareIdentity{"B-1", "S-1", "C-1"}));
}

}  // namespace
}  // namespace tavik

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

using fixtures::baseboard_info;
using fixtures::bios_with_bad_vendor;
using fixtures::chassis_info;
using fixtures::end_of_table;
using fixtures::fixture_machine;
using fixtures::other_structure;
using fixtures::structure_past_the_table;
using fixtures::SAMPLE_UUID;
using fixtures::Structure;
using fixtures::system_info;
using fixtures::table;

std::expected<HardwareIdentity, ErrorChain> extract(std::uint8_t major, std::uint8_t minor,
                                                    const std::vector<Structure>& structures) {
  const auto machine = fixture_machine(major, minor, table(structures));
  return extract_hardware_identity(machine.entry_point, machine.table);
}

std::string failure_of(const std::expected<HardwareIdentity, ErrorChain>& result) {
  return result ? std::string("(identity)") : result.error().message();
}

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

TEST(HardwareIdentity, CompleteDespiteWhatFollowsTheThree) {
  // Before SMBIOS 3 the walk goes on past End-of-Table.
  EXPECT_EQ(failure_of(extract(2, 8, {baseboard_info("B"), system_info("S", SAMPLE_UUID), end_of_table(),
                                      chassis_info("C")})),
            "(identity)");
  // A structure error behind all three ends the walk too late to matter.
  EXPECT_EQ(failure_of(extract(3, 2, {baseboard_info("B"), system_info("S", SAMPLE_UUID), chassis_info("C"),
                                      bios_with_bad_vendor(), end_of_table()})),
            "(identity)");
}

TEST(HardwareIdentity, ValuesSeenBeforeAMalformedStructureStand) {
  const auto identity = extract(3, 2,
                                {baseboard_info("B-1"), system_info("S-1", SAMPLE_UUID), chassis_info("C-1"),
                                 structure_past_the_table(), baseboard_info("B-2")});
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_EQ(*identity, (HardwareIdentity{"B-1", "S-1", "C-1"}));
}

}  // namespace
}  // namespace tavik

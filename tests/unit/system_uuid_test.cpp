// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/system_uuid.h"

#include <gtest/gtest.h>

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
using fixtures::SAMPLE_UUID;
using fixtures::Structure;
using fixtures::system_info;
using fixtures::table;
using fixtures::Uuid;

// The expected text of SAMPLE_UUID, as the first test checks: its 16 bytes as 32 upper-case hex
// digits.
constexpr const char* SAMPLE_TEXT = "4C5A0211930E47B8A61D007C2FE95831";
// A second UUID, so a test can tell which system structure a collected value came from.
constexpr Uuid OTHER_UUID = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87,
                             0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F};

// Builds a fixture machine of the given SMBIOS version from these structures and runs
// take_system_uuid. It returns the UUID text on success and the error message on failure, so one
// string comparison checks either outcome.
std::string uuid_or_failure(std::uint8_t major, std::uint8_t minor, const std::vector<Structure>& structures) {
  const auto machine = fixture_machine(major, minor, table(structures));
  const auto uuid = take_system_uuid(machine.entry_point, machine.table);
  return uuid ? uuid->to_text() : uuid.error().message();
}

TEST(SystemUuid, TextIsStoredBytesInUpperCaseHexWithoutHyphens) {
  EXPECT_EQ(SystemUuid{SAMPLE_UUID}.to_text(), SAMPLE_TEXT);
  EXPECT_EQ(SystemUuid{}.to_text(), std::string(32, '0'));
  // All bytes 0xFF must give 'F' in every one of the 32 places, which checks the upper case and
  // that each byte gives exactly two digits.
  Uuid all_ff;
  all_ff.fill(0xFF);
  EXPECT_EQ(SystemUuid{all_ff}.to_text(), std::string(32, 'F'));
}

TEST(SystemUuid, ExactlyOneByCount) {
  const SystemUuid a{SAMPLE_UUID};
  const SystemUuid b{OTHER_UUID};
  const auto message_of = [](const std::vector<SystemUuid>& uuids) {
    const auto one = exactly_one_uuid(uuids);
    // A count failure from exactly_one_uuid carries no cause, only its message.
    EXPECT_TRUE(one || !one.error().cause().has_value());
    return one ? one->to_text() : one.error().message();
  };
  EXPECT_EQ(message_of({}), "DMI contains no system-uuid");
  EXPECT_EQ(message_of({a}), SAMPLE_TEXT);
  // Equal values still count as two, so duplicates are not merged before the count.
  EXPECT_EQ(message_of({a, a}), "DMI contains multiple system-uuid's");
  EXPECT_EQ(message_of({a, b, a}), "DMI contains multiple system-uuid's");
}

TEST(SystemUuid, CollectsEveryUuidInTableOrder) {
  const auto machine = fixture_machine(
      2, 8,
      table({system_info("S", OTHER_UUID), baseboard_info("B"), system_info("S", SAMPLE_UUID, 0x11),
             system_info("S", OTHER_UUID, 0x12), end_of_table()}));
  // Every system structure yields its UUID, duplicates included, in the order of the table; the
  // base board between them adds nothing.
  EXPECT_EQ(collect_system_uuids(machine.entry_point, machine.table),
            (std::vector<SystemUuid>{{OTHER_UUID}, {SAMPLE_UUID}, {OTHER_UUID}}));
}

// The collection asks again after every error; a structure the walk cannot
// step past must still end it, without inventing structures behind it.
TEST(SystemUuid, EndsAtAStructureTheWalkCannotStepPast) {
  const Structure system = system_info("S", SAMPLE_UUID);
  const Structure runs_past_table = fixtures::structure_past_the_table();
  Structure unterminated = other_structure(0x81, 0x41);
  // A set of one string with no second zero byte, so the string set has no end inside the table.
  unterminated.with_string_set({'A', 0});

  // The walk stops at the broken structure, but the UUID found before it still counts.
  EXPECT_EQ(uuid_or_failure(3, 2, {system, runs_past_table}), SAMPLE_TEXT);
  // With the broken structure first the walk ends before the system structure, so no UUID is
  // found.
  EXPECT_EQ(uuid_or_failure(3, 2, {runs_past_table, system}), "DMI contains no system-uuid");
  EXPECT_EQ(uuid_or_failure(3, 2, {system, unterminated}), SAMPLE_TEXT);
}

}  // namespace
}  // namespace tavik

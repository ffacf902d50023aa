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
using testing::Uuid;

constexpr const char* SAMPLE_TEXT = "4C5A0211930E47B8A61D007C2FE95831";
constexpr Uuid OTHER_UUID = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87,
                             0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F};

std::string uuid_or_failure(std::uint8_t major, std::uint8_t minor, const std::vector<Structure>& structures) {
  const auto machine = fixture_machine(major, minor, table(structures));
  const auto uuid = take_system_uuid(machine.entry_point, machine.table);
  return uuid ? uuid->to_text() : uuid.error().message();
}

TEST(SystemUuid, TextIsStoredBytesInUpperCaseHexWithoutHyphens) {
  EXPECT_EQ(SystemUuid{SAMPLE_UUID}.to_text(), SAMPLE_TEXT);
  EXPECT_EQ(SystemUuid{}.to_text(), std::string(32, '0'));
  Uuid all_ff;
  all_ff.fill(0xFF);
  EXPECT_EQ(SystemUuid{all_ff}.to_text(), std::string(32, 'F'));
}

TEST(SystemUuid, ExactlyOneByCount) {
  const SystemUuid a{SAMPLE_UUID};
  const SystemUuid b{OTHER_UUID};
  const auto message_of = [](const std::vector<SystemUuid>& uuids) {
    const auto one = exactly_one_uuid(uuids);
    EXPECT_TRUE(one || !one.error().cause().has_value());
    return one ? one->to_text() : one.error().message();
  };
  EXPECT_EQ(message_of({}), "DMI contains no system-uuid");
  EXPECT_EQ(message_of({a}), SAMPLE_TEXT);
  EXPECT_EQ(message_of({a, a}), "DMI contains multiple system-uuid's");
  EXPECT_EQ(message_of({a, b, a}), "DMI contains multiple system-uuid's");
}

TEST(SystemUuid, CollectsEveryUuidInTableOrder) {
  const auto machine = fixture_machine(
      2, 8,
      table({system_info("S", OTHER_UUID), baseboard_info("B"), system_info("S", SAMPLE_UUID, 0x11),
             system_info("S", OTHER_UUID, 0x12), end_of_table()}));
  EXPECT_EQ(collect_system_uuids(machine.entry_point, machine.table),
            (std::vector<SystemUuid>{{OTHER_UUID}, {SAMPLE_UUID}, {OTHER_UUID}}));
}

struct UuidCase {
  const char* name;
  std::uint8_t major;
  std::uint8_t minor;
  std::vector<Structure> structures;
  std::string expected;
};

TEST(SystemUuid, TakeFollowsVersionAndDecodingRules) {
  const Structure system = system_info("S", SAMPLE_UUID);
  const Structure board = baseboard_info("B");
  const Structure chassis = chassis_info("C");
  const UuidCase cases[] = {
      {"one system structure, 3.2", 3, 2, {board, system, chassis, end_of_table()}, SAMPLE_TEXT},
      {"one system structure, 2.1", 2, 1, {system, end_of_table()}, SAMPLE_TEXT},
      {"2.0 has no UUID field", 2, 0, {system, end_of_table()}, "DMI contains no system-uuid"},
      {"no system structure", 3, 2, {board, chassis, end_of_table()}, "DMI contains no system-uuid"},
      {"empty table", 3, 2, {}, "DMI contains no system-uuid"},
      {"two equal UUIDs", 3, 2, {system, system_info("T", SAMPLE_UUID, 0x11)}, "DMI contains multiple system-uuid's"},
      {"two different UUIDs", 2, 7, {system, system_info("T", OTHER_UUID, 0x11)}, "DMI contains multiple system-uuid's"},
      {"all-zero UUID counts", 3, 2, {system_info("S", Uuid{})}, std::string(32, '0')},
      {"product name with no string", 3, 2, {system_info("S", SAMPLE_UUID).set(0x05, 9)},
       "DMI contains no system-uuid"},
      {"undecodable system beside a good one", 3, 2,
       {system_info("S", OTHER_UUID).set(0x06, 9), system_info("T", SAMPLE_UUID, 0x11)}, SAMPLE_TEXT},
      // SKU Number and Family are string fields from 2.4 on only.
      {"bad SKU number, 2.4", 2, 4, {system_info("S", SAMPLE_UUID).set(0x19, 9)}, "DMI contains no system-uuid"},
      {"bad family, 2.4", 2, 4, {system_info("S", SAMPLE_UUID).set(0x1A, 9)}, "DMI contains no system-uuid"},
      {"bad SKU number, 2.3", 2, 3, {system_info("S", SAMPLE_UUID).set(0x19, 9)}, SAMPLE_TEXT},
      {"bad family, 2.3", 2, 3, {system_info("S", SAMPLE_UUID).set(0x1A, 9)}, SAMPLE_TEXT},
      // Unlike the identity walk, a malformed structure does not hide what follows.
      {"malformed structure before", 3, 2, {bios_with_bad_vendor(), board, system, chassis, end_of_table()},
       SAMPLE_TEXT},
      {"from 3.0 the table ends at End-of-Table", 3, 0, {board, end_of_table(), system}, "DMI contains no system-uuid"},
      {"before 3.0 the walk goes on past it", 2, 8, {board, end_of_table(), system}, SAMPLE_TEXT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uuid_or_failure(c.major, c.minor, c.structures), c.expected) << c.name;
  }
}

// The collection asks again after every error; a structure the walk cannot
// step past must still end it, without inventing structures behind it.
TEST(SystemUuid, EndsAtAStructureTheWalkCannotStepPast) {
  const Structure system = system_info("S", SAMPLE_UUID);
  const Structure runs_past_table = other_structure(0x80, 0x40).with_length(0xFF);
  Structure unterminated = other_structure(0x81, 0x41);
  unterminated.with_string_set({'A', 0});

  EXPECT_EQ(uuid_or_failure(3, 2, {system, runs_past_table}), SAMPLE_TEXT);
  EXPECT_EQ(uuid_or_failure(3, 2, {runs_past_table, system}), "DMI contains no system-uuid");
  EXPECT_EQ(uuid_or_failure(3, 2, {system, unterminated}), SAMPLE_TEXT);
}

}  // namespace
}  // namespace tavik

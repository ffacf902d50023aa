// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/hardware_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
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

// Builds a machine whose entry point declares the given major and minor version over a table of
// the given structures. It then extracts from that pair of byte buffers, as a run does with the
// two firmware files.
std::expected<HardwareIdentity, ErrorChain> extract(std::uint8_t major, std::uint8_t minor,
                                                    const std::vector<Structure>& structures) {
  const auto machine = fixture_machine(major, minor, table(structures));
  return extract_hardware_identity(machine.entry_point, machine.table);
}

// Folds success and failure into one string, so one assertion checks either outcome: "(identity)"
// on success, otherwise the error's message.
std::string failure_of(const std::expected<HardwareIdentity, ErrorChain>& result) {
  return result ? std::string("(identity)") : result.error().message();
}

// A table and the identity taken from it.
struct IdentityCase {
  // Labels the case in failure messages, since the cases run in a loop.
  const char* name;
  std::uint8_t major;
  std::uint8_t minor;
  std::vector<Structure> structures;
  HardwareIdentity expected;
};

// An ASSERT inside the loop returns from this function, so the first case that fails to extract
// stops the later cases from running.
void expect_identities(std::span<const IdentityCase> cases) {
  for (const IdentityCase& c : cases) {
    const auto identity = extract(c.major, c.minor, c.structures);
    ASSERT_TRUE(identity) << c.name << ": " << identity.error().message();
    EXPECT_EQ(*identity, c.expected) << c.name;
  }
}

// The expected value is built as base board, system, chassis, so equality checks that order
// whatever order the structures have in the table.
TEST(HardwareIdentity, SerialsInDigestOrderWhateverTheTableOrder) {
  const IdentityCase cases[] = {
      {"chassis, other, system, base board", 3, 2,
       {chassis_info("C-1"), other_structure(4, 0x20), system_info("S-1", SAMPLE_UUID), baseboard_info("B-1"),
        end_of_table()},
       {"B-1", "S-1", "C-1"}},
      {"chassis, system, base board", 3, 2,
       {chassis_info("C"), system_info("S", SAMPLE_UUID), baseboard_info("B"), end_of_table()},
       {"B", "S", "C"}},
      // Without End-of-Table the table ends where its length does; the
      // serials are kept apart, however the digest joins them.
      {"XY / Z / W, no End-of-Table", 3, 0, {baseboard_info("XY"), system_info("Z", SAMPLE_UUID), chassis_info("W")},
       {"XY", "Z", "W"}},
      {"X / YZ / W, no End-of-Table", 3, 0, {baseboard_info("X"), system_info("YZ", SAMPLE_UUID), chassis_info("W")},
       {"X", "YZ", "W"}},
  };
  expect_identities(cases);
}

// A later structure of the same type replaces the earlier one's serial. The second copy of each
// type is built with its own third argument, so the two copies differ in more than their serial.
TEST(HardwareIdentity, LastStructureOfEachTypeWins) {
  const IdentityCase cases[] = {
      {"second of each interleaved", 2, 8,
       {baseboard_info("B-1"), system_info("S-1", SAMPLE_UUID), baseboard_info("B-2", 0x12), chassis_info("C-1"),
        system_info("S-2", SAMPLE_UUID, 0x11), chassis_info("C-2", 0x13), end_of_table()},
       {"B-2", "S-2", "C-2"}},
      {"second of each in reverse order", 3, 2,
       {baseboard_info("B-1"), system_info("S-1", SAMPLE_UUID), chassis_info("C-1"), chassis_info("C-2", 0x13),
        system_info("S-2", SAMPLE_UUID, 0x11), baseboard_info("B-2", 0x12), end_of_table()},
       {"B-2", "S-2", "C-2"}},
      // SMBIOS 2.7, other structures around the three, serial bytes outside
      // ASCII and a trailing space.
      {"two base boards among other structures", 2, 7,
       {other_structure(0x80, 0x50, {1, 2, 3}), baseboard_info("old board"), chassis_info("CH\xA0SSIS"),
        other_structure(4, 0x20), system_info("sys ", SAMPLE_UUID), baseboard_info("new board", 0x21),
        end_of_table()},
       {"new board", "sys ", "CH\xA0SSIS"}},
  };
  expect_identities(cases);
}

// A string number of zero gives an empty serial, and the structure still counts as found.
// Extraction therefore succeeds instead of failing with a missing structure.
TEST(HardwareIdentity, StringNumberZeroIsAnEmptySerialNotAMissingOne) {
  const auto identity = extract(3, 2, {baseboard_info(""), system_info("", SAMPLE_UUID), chassis_info(""), end_of_table()});
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_EQ(*identity, (HardwareIdentity{"", "", ""}));
}

// Serial bytes are copied as they stand: no trimming of spaces and no check for ASCII, UTF-8 or
// printable bytes.
TEST(HardwareIdentity, BytesPassThroughUnchecked) {
  const IdentityCase cases[] = {
      {"bytes outside ASCII, spaces", 3, 2,
       {baseboard_info("\xFF\xFE B "), system_info("  S\x80", SAMPLE_UUID), chassis_info("\x01"), end_of_table()},
       {"\xFF\xFE B ", "  S\x80", "\x01"}},
      {"bytes outside ASCII, spaces, 2.7", 2, 7,
       {baseboard_info("  B\xFF\xFE "), system_info("caf\xE9", SAMPLE_UUID), chassis_info("\x01\x7F\x80"),
        end_of_table()},
       {"  B\xFF\xFE ", "caf\xE9", "\x01\x7F\x80"}},
  };
  expect_identities(cases);
}

// After extraction the table is overwritten, emptied and its storage released. The identity still
// compares equal, so it holds its own copies of the serials rather than views into the table.
TEST(HardwareIdentity, OwnsItsBytes) {
  auto machine = fixture_machine(3, 2, table({baseboard_info("B-1"), system_info("S-1", SAMPLE_UUID),
                                              chassis_info("C-1"), end_of_table()}));
  const auto identity = extract_hardware_identity(machine.entry_point, machine.table);
  // Overwriting first matters: if the serials pointed into the table, they would now read as runs
  // of 'X' even before the buffer is freed.
  std::fill(machine.table.begin(), machine.table.end(), std::uint8_t{'X'});
  machine.table.clear();
  machine.table.shrink_to_fit();
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_EQ(*identity, (HardwareIdentity{"B-1", "S-1", "C-1"}));
}

// With a version below 3, End-of-Table does not stop the walk, so the chassis structure after it
// is still read. Both 2.8 and 2.0 show this.
TEST(HardwareIdentity, CompleteDespiteWhatFollowsTheThree) {
  // Before SMBIOS 3 the walk goes on past End-of-Table.
  const IdentityCase past_the_end[] = {
      {"2.8", 2, 8, {baseboard_info("B"), system_info("S", SAMPLE_UUID), end_of_table(), chassis_info("C")},
       {"B", "S", "C"}},
      {"2.0", 2, 0, {baseboard_info("B"), system_info("S", SAMPLE_UUID), end_of_table(), chassis_info("C")},
       {"B", "S", "C"}},
  };
  expect_identities(past_the_end);
  // A structure error behind all three ends the walk too late to matter.
  EXPECT_EQ(failure_of(extract(3, 2, {baseboard_info("B"), system_info("S", SAMPLE_UUID), chassis_info("C"),
                                      bios_with_bad_vendor(), end_of_table()})),
            "(identity)");
}

// The walk stops at the structure that reaches past the table's end. Serials taken before it
// stand, so the result is a success, and the base board after it never replaces "B-1".
TEST(HardwareIdentity, ValuesSeenBeforeAMalformedStructureStand) {
  const auto identity = extract(3, 2,
                                {baseboard_info("B-1"), system_info("S-1", SAMPLE_UUID), chassis_info("C-1"),
                                 structure_past_the_table(), baseboard_info("B-2")});
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_EQ(*identity, (HardwareIdentity{"B-1", "S-1", "C-1"}));
}

}  // namespace
}  // namespace tavik

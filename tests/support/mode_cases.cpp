// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "mode_cases.h"

namespace tavik::testing {
namespace {

// Used where a second system structure needs a UUID different from SAMPLE_UUID.
constexpr Uuid OTHER_UUID = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87,
                             0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F};
// A0 B3 C6 D9 EC FF 12 ...: every hexadecimal letter comes up.
constexpr Uuid LETTERS = {0xA0, 0xB3, 0xC6, 0xD9, 0xEC, 0xFF, 0x12, 0x25,
                          0x38, 0x4B, 0x5E, 0x71, 0x84, 0x97, 0xAA, 0xBD};
// Expected text: 32 'F' characters.
constexpr Uuid ALL_FF = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The wording the -u mode fails with when no structure supplies a UUID.
const std::string NO_UUID = "DMI contains no system-uuid";
// The failure when two system structures both supply one, whether the two UUIDs are equal or not.
const std::string MULTIPLE_UUIDS = "DMI contains multiple system-uuid's";

// Each case gives either a UUID text or a failure, never both. Structures with .set(0x05, 9) put
// string number 9 in a field the structure has no string for.
std::vector<UuidCase> make_uuid_cases() {
  // The second system structures below use handle 0x11, so the two do not share a handle.
  const Structure system = system_info("S", SAMPLE_UUID);
  const Structure board = baseboard_info("B");
  const Structure chassis = chassis_info("C");
  const std::string sample = SAMPLE_UUID_TEXT;
  return {
      {"stored order, no hyphens, 3.2", 3, 2, {board, system, chassis, end_of_table()}, sample, ""},
      {"letters in upper case", 3, 2, {board, system_info("S", LETTERS), chassis, end_of_table()},
       "A0B3C6D9ECFF1225384B5E718497AABD", ""},
      {"sixteen 00h bytes count", 3, 2, {system_info("S", Uuid{})}, std::string(32, '0'), ""},
      {"sixteen FFh bytes", 3, 2, {system_info("S", ALL_FF)}, std::string(32, 'F'), ""},
      {"version 2.1", 2, 1, {system, end_of_table()}, sample, ""},
      {"2.0 has no UUID field", 2, 0, {board, system, chassis, end_of_table()}, "", NO_UUID},
      {"no system structure", 3, 2, {board, chassis, end_of_table()}, "", NO_UUID},
      {"empty table", 3, 2, {}, "", NO_UUID},
      {"two equal UUIDs", 3, 2, {system, system_info("T", SAMPLE_UUID, 0x11), end_of_table()}, "", MULTIPLE_UUIDS},
      {"two different UUIDs", 2, 7, {system, system_info("T", OTHER_UUID, 0x11)}, "", MULTIPLE_UUIDS},
      {"only system fails to decode (Product Name)", 3, 2, {board, system_info("S", SAMPLE_UUID).set(0x05, 9)}, "",
       NO_UUID},
      {"undecodable system beside a good one", 3, 2,
       {system_info("S", OTHER_UUID).set(0x06, 9), system_info("T", SAMPLE_UUID, 0x11)}, sample, ""},
      // SKU Number and Family are string fields from 2.4 on only.
      {"bad SKU number, 2.4", 2, 4, {system_info("S", SAMPLE_UUID).set(0x19, 9)}, "", NO_UUID},
      {"bad family, 2.4", 2, 4, {system_info("S", SAMPLE_UUID).set(0x1A, 9)}, "", NO_UUID},
      {"bad SKU number, 2.3", 2, 3, {system_info("S", SAMPLE_UUID).set(0x19, 9)}, sample, ""},
      {"bad family, 2.3", 2, 3, {system_info("S", SAMPLE_UUID).set(0x1A, 9)}, sample, ""},
      // Unlike the identity walk, the collection goes on past a structure
      // that fails to decode; past one it cannot step over, it does not.
      {"behind a malformed BIOS structure", 3, 2, {bios_with_bad_vendor(), board, system, chassis, end_of_table()},
       sample, ""},
      {"behind a structure past the table", 3, 2, {structure_past_the_table(), system, end_of_table()}, "", NO_UUID},
      {"from 3.0 the table ends at End-of-Table", 3, 0, {board, end_of_table(), system}, "", NO_UUID},
      {"before 3.0 the walk goes on past it", 2, 8, {board, end_of_table(), system}, sample, ""},
  };
}

// The cases imply the order of that check: base board, then system, then chassis. An empty table
// therefore names the base board, and base board with system names the chassis.
std::vector<MissingStructureCase> make_missing_structure_cases() {
  const Structure system = system_info("S", SAMPLE_UUID);
  const Structure board = baseboard_info("B");
  const Structure chassis = chassis_info("C");
  const std::string no_board = "DMI: missing base board";
  const std::string no_system = "DMI: missing system";
  const std::string no_chassis = "DMI: missing chassis/enclosure";
  // The first missing field in digest order names the failure.
  return {
      {"empty table", 3, 2, {}, "", no_board},
      {"End-of-Table alone", 3, 2, {end_of_table()}, "", no_board},
      {"none of the three", 3, 2, {other_structure(0x80), end_of_table()}, "", no_board},
      {"system and chassis only", 3, 2, {system, chassis, end_of_table()}, "", no_board},
      {"base board only", 3, 2, {board, end_of_table()}, "", no_system},
      {"base board and chassis", 3, 2, {board, chassis, end_of_table()}, "", no_system},
      {"base board and system", 3, 2, {board, system, end_of_table()}, "", no_chassis},
      // From SMBIOS 3 on the table ends at End-of-Table, whatever follows.
      {"chassis behind End-of-Table, 3.0", 3, 0, {board, system, end_of_table(), chassis}, "", no_chassis},
      // A structure error ends the identity walk even where the walk could
      // go on: what lies behind it is not seen.
      {"malformed BIOS structure first", 3, 2, {bios_with_bad_vendor(), board, system, chassis, end_of_table()},
       "Structure Bios with handle 16 has invalid string index 3", no_board},
      {"system with a bad string number", 3, 2, {board, system_info("S", SAMPLE_UUID).set(0x05, 9), chassis},
       "Structure System with handle 1 has invalid string index 9", no_system},
      {"2.7 chassis too short for its SKU", 2, 7, {board, system, chassis_without_sku("C")},
       "Structure at offset 17 with length 1 extends beyond SMBIOS", no_chassis},
      {"structure the walk cannot step past", 3, 2, {board, system, structure_past_the_table(), chassis},
       "Structure at offset 89 with length 255 extends beyond SMBIOS", no_chassis},
  };
}

}  // namespace

// Built once on first call and kept for the life of the program, so the span returned never
// dangles.
std::span<const UuidCase> uuid_cases() {
  static const std::vector<UuidCase> cases = make_uuid_cases();
  return cases;
}

// Built once on first call, like uuid_cases, for the same reason.
std::span<const MissingStructureCase> missing_structure_cases() {
  static const std::vector<MissingStructureCase> cases = make_missing_structure_cases();
  return cases;
}

}  // namespace tavik::testing

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/structure_walk.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "smbios/string_set.h"
#include "smbios_builder.h"
#include "test_hex.h"

namespace tavik {
namespace {

using fixtures::blank_structure;
using fixtures::hex;
using fixtures::Bytes;
using fixtures::Structure;
using fixtures::table;
using Steps = std::vector<std::string>;

Bytes concat(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Printable ASCII from 20h to 7Eh is kept as it is, and every other byte becomes a backslash, "x"
// and two upper-case hex digits. So FFh reads \xFF and a tab reads \x09, which keeps odd serial
// bytes visible and comparable in expected strings.
std::string escaped(std::span<const std::uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string out;
  for (const std::uint8_t byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
    } else {
      out += "\\x";
      out += DIGITS[byte >> 4];
      out += DIGITS[byte & 0x0F];
    }
  }
  return out;
}

// One step as a line: "end", an error's text, or the structure's kind and
// the values it carries.
std::string describe(const WalkStep& step) {
  // The end is checked first and an error second, so the std::get below is reached only for a
  // structure.
  if (std::holds_alternative<EndOfTable>(step)) return "end";
  if (const auto* error = std::get_if<StructureError>(&step)) return error->text();
  const auto& structure = std::get<SmbiosStructure>(step);
  // The serial is quoted and escaped for every kind, so an empty serial still shows as "" and not
  // as nothing.
  const std::string serial = " \"" + escaped(structure.serial_number) + "\"";
  switch (structure.kind) {
    case StructureKind::System:
      // A UUID is printed only when the decoder produced one, as 32 hex digits of its 16 bytes;
      // otherwise " no uuid" marks its absence.
      return "System" + serial + (structure.uuid ? " uuid " + hex(*structure.uuid) : " no uuid");
    case StructureKind::BaseBoard:
      return "BaseBoard" + serial;
    case StructureKind::Enclosure:
      return "Enclosure" + serial;
    // Kinds the tool does not decode break out to the numeric form below, giving for example "type
    // 127" or "type 4".
    case StructureKind::OtherKind:
      break;
  }
  return "type " + std::to_string(structure.type);
}

// Every step of the walk up to the end of the table, asking again after
// every error as a caller that collects all structures does. On the way it
// checks that the walk only moves forward, ends within a bound of calls
// and keeps reporting its end.
Steps walk_all(StructureWalk walk) {
  Steps steps;
  // The cap turns a walk that never reaches its end into a test failure instead of a hang.
  for (int call = 0; call < 100000; ++call) {
    // A copy of the state from before the call, so the checks below can compare old and new
    // positions.
    const StructureWalk before = walk;
    const WalkStep step = next_structure(walk);
    // The offset may stay or grow but never move back, and table_length may shrink but never grow,
    // so a walk cannot loop over bytes it has passed.
    EXPECT_GE(walk.offset, before.offset);
    EXPECT_LE(walk.table_length, before.table_length);
    steps.push_back(describe(step));
    if (std::holds_alternative<EndOfTable>(step)) {
      // One more call after the end must again report the end, so a caller that asks twice does
      // not read on.
      EXPECT_EQ(describe(next_structure(walk)), "end") << "the end is reported again";
      return steps;
    }
  }
  ADD_FAILURE() << "the walk did not end";
  return steps;
}

Steps walk_all(std::uint8_t major, std::uint8_t minor, const Bytes& bytes, std::uint32_t table_length) {
  // Only the version and table_length of the entry point matter to the walk here; walk_structures
  // turns them and the bytes into the starting state.
  const SmbiosEntryPoint entry_point{.version = {.major = major, .minor = minor}, .table_length = table_length};
  return walk_all(walk_structures(entry_point, bytes));
}

Steps walk_all(std::uint8_t major, std::uint8_t minor, const Bytes& bytes) {
  // With table_length equal to the byte count, only the bytes themselves bound the walk.
  return walk_all(major, minor, bytes, static_cast<std::uint32_t>(bytes.size()));
}

std::string at_offset(std::size_t offset, const std::string& rest) {
  // Builds the expected error text for a structure found at a given offset, e.g. at_offset(17, "
  // with length 1 extends beyond SMBIOS").
  return "Structure at offset " + std::to_string(offset) + rest;
}

// Shared fixtures whose serials "B-1" and "C-1" identify them in the expected steps.
const Structure BOARD = fixtures::baseboard_info("B-1");
const Structure CHASSIS = fixtures::chassis_info("C-1");

TEST(StructureWalk, YieldsStructuresInTableOrder) {
  // Under version 3.2 the sample table yields its four structures in the order they are stored,
  // and the type 127 structure is reported as a step of its own before the end.
  const auto firmware = fixtures::sample_firmware();
  EXPECT_EQ(walk_all(3, 2, firmware.table),
            (Steps{"BaseBoard \"BOARD-1\"", "System \"SYSTEM-1\" uuid 4C5A0211930E47B8A61D007C2FE95831",
                   "Enclosure \"CHASSIS-1\"", "type 127", "end"}));
}

// The same bytes give two walks: from 3.0 the type 127 structure stops the walk, so the chassis
// after it is never seen, while under 2.x the walk goes on past it.
TEST(StructureWalk, EndOfTableEndsTheWalkFromVersionThree) {
  const Bytes bytes = table({BOARD, fixtures::end_of_table(), CHASSIS});
  const Steps cut{"BaseBoard \"B-1\"", "type 127", "end"};
  const Steps on{"BaseBoard \"B-1\"", "type 127", "Enclosure \"C-1\"", "end"};
  EXPECT_EQ(walk_all(3, 0, bytes), cut);
  EXPECT_EQ(walk_all(4, 0, bytes), cut);
  EXPECT_EQ(walk_all(2, 8, bytes), on);
  EXPECT_EQ(walk_all(2, 0, bytes), on);
}

struct WalkCase {
  const char* name;
  Bytes bytes;
  std::uint32_t table_length;
  Steps steps;
};

// Each case sets table_length against the real bytes. A header that starts within table_length but
// has too few bytes ends the walk quietly. A formatted area that reaches table_length or the end
// of the bytes is an error. The search for the zero pair runs to the end of the bytes, even past
// table_length.
TEST(StructureWalk, TableLengthAndTableBytesBoundTheWalk) {
  const Bytes board = BOARD.bytes();
  const auto board_size = static_cast<std::uint32_t>(board.size());
  const WalkCase cases[] = {
      {"table_length 0", board, 0, {"end"}},
      {"table_length 3", board, 3, {"end"}},
      {"a header fills table_length exactly",
       blank_structure(9, 40).bytes(),
       4,
       {at_offset(0, " with length 40 extends beyond SMBIOS"), "end"}},
      {"table_length ends inside the next header",
       table({BOARD, CHASSIS}),
       board_size + 3,
       {"BaseBoard \"B-1\"", "end"}},
      {"length byte reaches table_length",
       blank_structure(9, 40).bytes(),
       40,
       {at_offset(0, " with length 40 extends beyond SMBIOS"), "end"}},
      {"zero pair past table_length but inside the bytes", board, board_size - 1, {"BaseBoard \"B-1\"", "end"}},
      {"huge table_length, few bytes", board, 0xFFFFFFFF, {"BaseBoard \"B-1\"", "end"}},
      // Firmware that declares more than it supplies.
      {"header cut off by the end of the bytes", concat(board, {9, 8}), board_size + 100, {"BaseBoard \"B-1\"", "end"}},
      {"string set starts past the bytes",
       concat(board, {9, 20, 0x34, 0x12, 1, 2, 3}),
       board_size + 100,
       {"BaseBoard \"B-1\"", at_offset(board_size, " with length 20 extends beyond SMBIOS"), "end"}},
      {"string set starts at the end of the bytes",
       concat(board, {9, 6, 0x34, 0x12, 1, 2}),
       board_size + 100,
       {"BaseBoard \"B-1\"", at_offset(board_size, " with unterminated strings"), "end"}},
      // The zero pair is searched for up to the end of the bytes; the walk
      // stops at a structure without one.
      {"last string set without zero pair",
       concat(board, {9, 4, 0x34, 0x12, 'a', 'b'}),
       board_size + 6,
       {"BaseBoard \"B-1\"", at_offset(board_size, " with unterminated strings"), "end"}},
      {"last string set ends in a single zero",
       concat(board, {9, 4, 0x34, 0x12, 'a', 0}),
       board_size + 6,
       {"BaseBoard \"B-1\"", at_offset(board_size, " with unterminated strings"), "end"}},
  };
  // All cases run under 3.0, where type 127 would also end the walk, so only the lengths decide
  // the outcome.
  for (const WalkCase& c : cases) EXPECT_EQ(walk_all(3, 0, c.bytes, c.table_length), c.steps) << c.name;
}

TEST(StructureWalk, LengthByteBelowFourEndsTheWalk) {
  // Lengths 0 to 3 are shorter than the 4-byte header itself. Such a structure ends the walk with
  // no error, so the chassis after it is never reached, and at offset 0 not even the board is.
  for (std::uint8_t length = 0; length < 4; ++length) {
    const Bytes broken = concat(concat(BOARD.bytes(), {9, length, 0x34, 0x12, 0, 0}), CHASSIS.bytes());
    EXPECT_EQ(walk_all(3, 0, broken), (Steps{"BaseBoard \"B-1\"", "end"})) << "length byte " << int{length};
    const Bytes first = concat(Bytes{0, length, 0, 0, 0, 0}, BOARD.bytes());
    EXPECT_EQ(walk_all(2, 8, first), (Steps{"end"})) << "length byte " << int{length} << " at offset 0";
  }
}

TEST(StructureWalk, ZeroPaddingAfterTheLastStructureEndsTheWalkQuietly) {
  // Some firmware ends its table with zero bytes instead of an End-of-Table
  // structure; they read as a header with length byte 0.
  const Bytes padded = concat(table({BOARD, CHASSIS}), Bytes(300, 0));
  // Version 2.8 is used, where no End-of-Table stops the walk, so only the zero-length rule keeps
  // the 300 zero bytes from producing steps.
  EXPECT_EQ(walk_all(2, 8, padded), (Steps{"BaseBoard \"B-1\"", "Enclosure \"C-1\"", "end"}));
}

TEST(StructureWalk, StructureThatFailsToDecodeIsSteppedOver) {
  // One string, "Only", is given while the version field points at string 2. Decoding fails with
  // an error naming the System kind and handle 1, and the walk still goes on to the chassis.
  Structure system = fixtures::system_info("", {}, 1);
  system.strings = {"Only"};
  system.set(0x04, 1).set(0x05, 1).set(0x06, 2);
  EXPECT_EQ(walk_all(2, 8, table({system, CHASSIS})),
            (Steps{"Structure System with handle 1 has invalid string index 2", "Enclosure \"C-1\"", "end"}));
}

TEST(StructureWalk, StringValuesAreTheExactBytes) {
  // Leading high bytes and a trailing tab and space come back unchanged, and an empty serial gives
  // an empty value, so the decoder neither trims nor rejects any bytes.
  const Structure odd = fixtures::baseboard_info("\xFF\x80 SN-1\t ");
  const Structure empty = fixtures::baseboard_info("");
  EXPECT_EQ(walk_all(2, 8, table({odd, empty})),
            (Steps{"BaseBoard \"\\xFF\\x80 SN-1\\x09 \"", "BaseBoard \"\"", "end"}));
}

struct LookupCase {
  Bytes string_set;
  std::uint8_t number;
  std::optional<std::string> found;
};

// Number 0 always gives an empty string, not nothing. Numbers past the last string give nothing. A
// zero byte at the start is an empty piece that does not count, so in {0, 'x', 0, 0} string 1 is
// "x".
TEST(StringSet, FindsStringsByNumberSkippingEmptyPieces) {
  const Bytes two = {'a', 'b', 0, 'c', 0, 0};
  const LookupCase cases[] = {
      {two, 0, ""},
      {two, 1, "ab"},
      {two, 2, "c"},
      {two, 3, std::nullopt},
      {two, 255, std::nullopt},
      {{0, 0}, 0, ""},
      {{0, 0}, 1, std::nullopt},
      {{0, 'x', 0, 0}, 1, "x"},
      {{0xFF, 0x80, 0, 0}, 1, "\\xFF\\x80"},
  };
  for (const LookupCase& c : cases) {
    const auto found = find_string(c.string_set, c.number);
    // Found strings are compared in escaped form, which is why the expected text for FFh 80h is
    // written with backslashes.
    const auto text = found ? std::optional<std::string>(escaped(*found)) : std::nullopt;
    EXPECT_EQ(text, c.found) << escaped(c.string_set) << " number " << int{c.number};
  }
}

struct DecodeCase {
  const char* name;
  std::uint8_t major;
  std::uint8_t minor;
  Structure structure;
  std::string step;
};

// A structure of `type` and `length` with one string, so that string number
// 1 is valid and any other non-zero number is not. Were its formatted area
// read past its end, the first string's "a" (97) would be a bad number.
Structure one_string(std::uint8_t type, std::uint8_t length) { return blank_structure(type, length, {"a"}, 7); }

std::string bad_index(const std::string& kind, int number) {
  // Handle 7 matches the handle one_string gives every structure.
  return "Structure " + kind + " with handle 7 has invalid string index " + std::to_string(number);
}

// A zeroed blank System structure that is long enough and new enough carries an all-zero UUID,
// which differs from carrying none.
constexpr char NO_UUID_SYSTEM[] = "System \"\" no uuid";
constexpr char ZERO_UUID_SYSTEM[] = "System \"\" uuid 00000000000000000000000000000000";
constexpr char EMPTY_ENCLOSURE[] = "Enclosure \"\"";
// The expected enclosure offsets are four less than the offset of its SKU field. With no contained
// elements the SKU sits at 21, giving 17; with 2 elements of 3 bytes it sits at 21 + 6 = 27,
// giving 23; and 21 + 255 × 255 = 65046 gives 65042.
const std::string SKU_BEYOND = at_offset(17, " with length 1 extends beyond SMBIOS");

// A string field is checked only when the version has it and the length byte covers it. When two
// fields hold bad numbers, the expected error names the field the decoder checks first. For
// example, with the board's asset tag at 3 and its manufacturer at 2, the error reports 3.
TEST(DecodeStructure, ChecksStringFieldsByTypeVersionAndLength) {
  const DecodeCase cases[] = {
      // BIOS: its strings are checked though the tool uses none of them.
      {"bios vendor", 2, 0, one_string(0, 0x12).set(0x04, 2), bad_index("Bios", 2)},
      {"bios version", 3, 4, one_string(0, 0x12).set(0x05, 3), bad_index("Bios", 3)},
      {"bios release date", 2, 3, one_string(0, 0x12).set(0x08, 4), bad_index("Bios", 4)},
      {"bios numbers never fail", 3, 4, one_string(0, 0x18).set(0x06, 0xFF).set(0x09, 0xFF).set(0x17, 0xFF), "type 0"},
      // System: four strings always, SKU Number and Family from 2.4.
      {"system manufacturer", 2, 0, one_string(1, 0x1B).set(0x04, 2), bad_index("System", 2)},
      {"system product", 2, 3, one_string(1, 0x1B).set(0x05, 3), bad_index("System", 3)},
      {"system version", 2, 3, one_string(1, 0x1B).set(0x06, 4), bad_index("System", 4)},
      {"system serial", 3, 0, one_string(1, 0x1B).set(0x07, 5), bad_index("System", 5)},
      {"system sku before 2.4", 2, 3, one_string(1, 0x1B).set(0x19, 9), ZERO_UUID_SYSTEM},
      {"system sku from 2.4", 2, 4, one_string(1, 0x1B).set(0x19, 9), bad_index("System", 9)},
      {"system family before 2.4", 2, 3, one_string(1, 0x1B).set(0x1A, 9), ZERO_UUID_SYSTEM},
      {"system family from 3.0", 3, 0, one_string(1, 0x1B).set(0x1A, 9), bad_index("System", 9)},
      {"system of 2.0 layout read under 3.0", 3, 0, one_string(1, 0x19), ZERO_UUID_SYSTEM},
      // System UUID: from 2.1 and only when 08h to 17h are there.
      {"uuid under 2.0", 2, 0, one_string(1, 0x1B), NO_UUID_SYSTEM},
      {"uuid from 2.1", 2, 1, one_string(1, 0x1B).set(0x08, 0xAB).set(0x17, 0xCD),
       "System \"\" uuid AB0000000000000000000000000000CD"},
      {"uuid one byte short", 2, 1, one_string(1, 0x17), NO_UUID_SYSTEM},
      {"uuid just covered", 2, 1, one_string(1, 0x18), ZERO_UUID_SYSTEM},
      {"system too short for its serial", 2, 0, one_string(1, 0x07).set(0x04, 1), NO_UUID_SYSTEM},
      {"system serial", 2, 8, one_string(1, 0x1B).set(0x07, 1), "System \"a\" uuid 00000000000000000000000000000000"},
      // Base board: Asset Tag and Location in Chassis first, when the length holds them.
      {"board of length 8", 2, 8, one_string(2, 0x08), "BaseBoard \"\""},
      {"board asset tag", 2, 8, one_string(2, 0x09).set(0x08, 2), bad_index("BaseBoard", 2)},
      {"board of length 10", 2, 8, one_string(2, 0x0A), "BaseBoard \"\""},
      {"board location", 2, 0, one_string(2, 0x0B).set(0x0A, 3), bad_index("BaseBoard", 3)},
      {"board asset tag before manufacturer", 2, 0, one_string(2, 0x0F).set(0x04, 2).set(0x08, 3),
       bad_index("BaseBoard", 3)},
      {"board product", 3, 6, one_string(2, 0x0F).set(0x05, 4), bad_index("BaseBoard", 4)},
      {"board serial", 2, 0, one_string(2, 0x08).set(0x07, 1), "BaseBoard \"a\""},
      // Enclosure: from 2.7 the SKU Number behind the contained elements comes first.
      {"enclosure without sku before 2.7", 2, 6, one_string(3, 0x15), EMPTY_ENCLOSURE},
      {"enclosure too short for sku", 2, 7, one_string(3, 0x15), SKU_BEYOND},
      {"enclosure holding sku", 2, 7, one_string(3, 0x16), EMPTY_ENCLOSURE},
      {"enclosure too short for elements", 2, 31, one_string(3, 0x11), SKU_BEYOND},
      {"enclosure sku behind elements", 3, 0, one_string(3, 0x1B).set(0x13, 2).set(0x14, 3),
       at_offset(23, " with length 1 extends beyond SMBIOS")},
      {"enclosure sku number", 3, 0, one_string(3, 0x1C).set(0x13, 2).set(0x14, 3).set(0x1B, 6),
       bad_index("Enclosure", 6)},
      {"enclosure elements do not wrap", 3, 0, one_string(3, 0xFF).set(0x13, 0xFF).set(0x14, 0xFF),
       at_offset(65042, " with length 1 extends beyond SMBIOS")},
      {"enclosure sku before manufacturer", 2, 7, one_string(3, 0x16).set(0x04, 2).set(0x15, 3),
       bad_index("Enclosure", 3)},
      {"enclosure version", 2, 3, one_string(3, 0x0D).set(0x06, 2), bad_index("Enclosure", 2)},
      {"enclosure asset tag", 2, 3, one_string(3, 0x0D).set(0x08, 5), bad_index("Enclosure", 5)},
      {"enclosure type byte is not a string", 2, 3, one_string(3, 0x0D).set(0x05, 0x17), EMPTY_ENCLOSURE},
      {"enclosure serial", 2, 8, one_string(3, 0x16).set(0x07, 1), "Enclosure \"a\""},
      // Processor: three strings always, three more from 2.3.
      {"processor socket", 2, 0, one_string(4, 0x1A).set(0x04, 2), bad_index("Processor", 2)},
      {"processor manufacturer", 2, 0, one_string(4, 0x1A).set(0x07, 3), bad_index("Processor", 3)},
      {"processor version", 2, 0, one_string(4, 0x1A).set(0x10, 4), bad_index("Processor", 4)},
      {"processor serial before 2.3", 2, 2, one_string(4, 0x23).set(0x20, 5), "type 4"},
      {"processor serial from 2.3", 2, 3, one_string(4, 0x23).set(0x20, 5), bad_index("Processor", 5)},
      {"processor part number", 3, 0, one_string(4, 0x23).set(0x22, 6), bad_index("Processor", 6)},
      {"processor of 2.2 layout under 2.6", 2, 6, one_string(4, 0x20), "type 4"},
      {"processor numbers never fail", 3, 0, one_string(4, 0x30).set(0x05, 0xFF).set(0x12, 0xFF).set(0x23, 0xFF),
       "type 4"},
      // Cache: its socket designation from 2.1 on.
      {"cache under 2.0", 2, 0, one_string(7, 0x0F).set(0x04, 2), "type 7"},
      {"cache from 2.1", 2, 1, one_string(7, 0x0F).set(0x04, 2), bad_index("Cache", 2)},
      // Memory device: two strings from 2.1, four more from 2.3, one more from 3.3.
      {"memory locator under 2.0", 2, 0, one_string(17, 0x15).set(0x10, 2), "type 17"},
      {"memory locator from 2.1", 2, 1, one_string(17, 0x15).set(0x10, 2), bad_index("MemoryDevice", 2)},
      {"memory bank locator", 2, 1, one_string(17, 0x15).set(0x11, 3), bad_index("MemoryDevice", 3)},
      {"memory manufacturer before 2.3", 2, 2, one_string(17, 0x1B).set(0x17, 4), "type 17"},
      {"memory manufacturer from 2.3", 2, 3, one_string(17, 0x1B).set(0x17, 4), bad_index("MemoryDevice", 4)},
      {"memory part number", 2, 8, one_string(17, 0x1B).set(0x1A, 5), bad_index("MemoryDevice", 5)},
      {"memory of 2.1 layout under 2.3", 2, 3, one_string(17, 0x17), "type 17"},
      {"memory firmware version before 3.3", 3, 2, one_string(17, 0x54).set(0x2B, 6), "type 17"},
      {"memory firmware version from 3.3", 3, 3, one_string(17, 0x54).set(0x2B, 6), bad_index("MemoryDevice", 6)},
      {"memory firmware version under 4.0", 4, 0, one_string(17, 0x54).set(0x2B, 6), bad_index("MemoryDevice", 6)},
      // Every other type is passed over without a look.
      {"type 9", 3, 0, one_string(9, 0x11).set(0x04, 0xFF).set(0x05, 0xFF), "type 9"},
      {"type 127", 2, 8, one_string(127, 0x08).set(0x04, 0xFF), "type 127"},
      {"type 128", 3, 0, one_string(128, 0x10).set(0x04, 0xFF), "type 128"},
      {"type 255", 3, 0, one_string(255, 0x10).set(0x07, 0xFF), "type 255"},
  };
  for (const DecodeCase& c : cases) {
    const Bytes bytes = c.structure.bytes();
    // Only the first step is compared, but walk_all still runs the walk to its end, so the
    // forward-only and repeated-end checks apply to every case.
    EXPECT_EQ(walk_all(c.major, c.minor, bytes).front(), c.step) << c.name;
  }
}

TEST(StructureWalk, HostileOffsetsAndLengthsEndCleanly) {
  // The braced fields are bytes, table_length, offset, major and minor, so the walk starts 4 or 16
  // bytes below 2^32. Adding a header size there would wrap a 32-bit offset back to the start, and
  // the expected result is a plain end.
  const Bytes board = BOARD.bytes();
  // Positioned where 32-bit arithmetic would wrap around to the start.
  EXPECT_EQ(walk_all(StructureWalk{board, 0xFFFFFFFF, 0xFFFFFFFC, 3, 0}), (Steps{"end"}));
  EXPECT_EQ(walk_all(StructureWalk{board, 0xFFFFFFFF, 0xFFFFFFF0, 3, 0}), (Steps{"end"}));
  // A length byte of 255 that would run far past the bytes.
  const Bytes long_claim = concat(board, {9, 255, 0, 0, 0, 0});
  // A huge table_length does not let the 255-byte claim pass: the structure is measured against
  // the real bytes and reported at the board's size as its offset.
  EXPECT_EQ(walk_all(2, 8, long_claim, 0xFFFFFFFF),
            (Steps{"BaseBoard \"B-1\"", at_offset(board.size(), " with length 255 extends beyond SMBIOS"), "end"}));
}

// Random bytes under random lengths and versions: the walk ends, moves only
// forward, and every string it yields lies inside the table bytes.
TEST(StructureWalk, RandomTablesEndAndStayInsideTheirBytes) {
  // A fixed seed makes every round repeatable, so a failing round number points at the same bytes
  // each time.
  std::mt19937 random(20240611);
  // Gives a value from 0 up to bound - 1.
  const auto below = [&](std::uint32_t bound) { return static_cast<std::uint32_t>(random() % bound); };
  for (int round = 0; round < 5000; ++round) {
    Bytes bytes(below(160));
    // Many zeros and small values, so that headers, string numbers and zero
    // pairs occur often.
    for (auto& byte : bytes)
      byte = static_cast<std::uint8_t>(below(3) == 0 ? 0 : below(2) == 0 ? below(32) : below(256));
    // table_length near the byte count, either way, or the largest there is.
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // One time in eight table_length is the largest value. Otherwise it lies within 19 either way
    // of the byte count, and std::min keeps the subtraction from going below zero: size 5,
    // below(20) = 12 and 3 give 5 - 5 + 3 = 3.
    const std::uint32_t table_length = below(8) == 0 ? 0xFFFFFFFF : size - std::min(size, below(20)) + below(20);
    const auto major = static_cast<std::uint8_t>(2 + below(2));
    // Majors 2 and 3 with minors 0 to 8 cover both sides of the 2.1, 2.3, 2.4 and 2.7 gates and
    // the 3.0 End-of-Table rule.
    const auto minor = static_cast<std::uint8_t>(below(9));
    StructureWalk walk{bytes, table_length, 0, major, minor};
    int calls = 0;
    for (;; ++calls) {
      // A round that needs 200 calls is counted as a walk that does not end; tables of under 160
      // bytes stay far below that.
      ASSERT_LT(calls, 200) << "round " << round;
      const std::uint32_t before = walk.offset;
      const WalkStep step = next_structure(walk);
      ASSERT_GE(walk.offset, before);
      if (std::holds_alternative<EndOfTable>(step)) break;
      // A non-empty serial must lie wholly inside the input bytes, so it is a view into them;
      // empty serials are skipped, since their data pointer says nothing.
      if (const auto* structure = std::get_if<SmbiosStructure>(&step); structure && !structure->serial_number.empty()) {
        ASSERT_GE(structure->serial_number.data(), bytes.data());
        ASSERT_LE(structure->serial_number.data() + structure->serial_number.size(), bytes.data() + bytes.size());
      }
    }
  }
}

}  // namespace
}  // namespace tavik

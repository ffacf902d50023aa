// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Builds SMBIOS entry points and structure tables byte by byte, so that a
// test reads as the table it checks. Nothing here validates: a test can
// build any malformed table it needs by overriding a length or a byte.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tavik::fixtures {

using Bytes = std::vector<std::uint8_t>;
using Uuid = std::array<std::uint8_t, 16>;

// One structure: 4-byte header, formatted area from 04h on, string set.
struct Structure {
  std::uint8_t type = 0;
  std::uint16_t handle = 0;
  Bytes fields;                                 // the formatted area after the header (04h on)
  std::vector<std::string> strings;             // numbered from 1; must not be empty strings
  std::optional<std::uint8_t> length_override;  // header length byte; default 4 + fields
  std::optional<Bytes> raw_string_set;          // used verbatim instead of `strings`

  Structure& with_length(std::uint8_t length);
  Structure& with_string_set(Bytes raw);
  // Sets the byte at SMBIOS offset `offset` (counted from the type byte, so
  // offset 4 is fields[0]), growing the formatted area when needed.
  Structure& set(std::size_t offset, std::uint8_t value);

  Bytes bytes() const;
};

// Typical structures for the tool's three types. An empty serial is stored
// as string number 0. Strings are numbered in the order documented below.
//
// System (type 1), length 27 (1Bh): Manufacturer 1, Product 2, Version 3,
// Serial 4 (or 0), UUID at 08h, SKU 19h and Family 1Ah as 0.
Structure system_info(const std::string& serial, const Uuid& uuid, std::uint16_t handle = 1);
// Base board (type 2), length 8: Manufacturer 1, Product 2, Version 3, Serial 4.
Structure baseboard_info(const std::string& serial, std::uint16_t handle = 2);
// Chassis (type 3), length 22 (16h) with no contained elements and SKU 0:
// Manufacturer 1, Version 2, Serial 3, Asset tag 0.
Structure chassis_info(const std::string& serial, std::uint16_t handle = 3);
// An End-of-Table structure (type 127).
Structure end_of_table(std::uint16_t handle = 0xFFFF);
// Any other structure, with the given formatted area and strings.
Structure other_structure(std::uint8_t type, std::uint16_t handle = 0x10, Bytes fields = {},
                          std::vector<std::string> strings = {});
// A structure whose formatted area is `length` bytes long (header included)
// and all zero, so every string field holds 0 until a test sets it.
Structure blank_structure(std::uint8_t type, std::uint8_t length, std::vector<std::string> strings = {},
                          std::uint16_t handle = 0x10);

// A BIOS structure (type 0, length 12h, handle 0x10) whose Vendor names
// string 3 of a set of two. The walk can step past it, but decoding it
// fails: "Structure Bios with handle 16 has invalid string index 3".
Structure bios_with_bad_vendor();
// A version 2.7 chassis (handle 0x33) that ends before its SKU Number
// (length 15h, no contained elements): decoding it fails with
// "Structure at offset 17 with length 1 extends beyond SMBIOS".
Structure chassis_without_sku(const std::string& serial);
// A structure (type 80h, handle 0x40) whose length byte reaches past the
// table: the walk cannot step past it, so nothing behind it is ever seen.
Structure structure_past_the_table();

Bytes table(std::initializer_list<Structure> structures);
Bytes table(const std::vector<Structure>& structures);

// A "_SM_" entry point of `length` bytes (31 by default) with a correct
// checksum unless `checksum_delta` is non-zero.
Bytes entry_point_32(std::uint8_t major, std::uint8_t minor, std::uint16_t table_length, std::uint8_t length = 31,
                     std::uint8_t checksum_delta = 0);
// A "_SM3_" entry point of `length` bytes (24 by default).
Bytes entry_point_64(std::uint8_t major, std::uint8_t minor, std::uint32_t table_max_size, std::uint8_t length = 24,
                     std::uint8_t checksum_delta = 0);

// The two firmware files of one machine.
struct Firmware {
  Bytes entry_point;
  Bytes table;
};

// A consistent pair: an entry point of the version's usual kind ("_SM3_"
// from major 3 on, "_SM_" below) whose table length is the table's size.
Firmware firmware(std::uint8_t major, std::uint8_t minor, Bytes table_bytes);

// The common healthy machine: one system, base board and chassis structure
// and an End-of-Table, SMBIOS 3.2.
inline constexpr Uuid SAMPLE_UUID = {0x4C, 0x5A, 0x02, 0x11, 0x93, 0x0E, 0x47, 0xB8,
                                     0xA6, 0x1D, 0x00, 0x7C, 0x2F, 0xE9, 0x58, 0x31};
Firmware sample_firmware();
// Its base board, system and chassis structures, in table order.
std::vector<Structure> sample_structures();

// What the tool prints for sample_firmware(), worked out outside the tool:
// the MD5 of "BOARD-1" "SYSTEM-1" "CHASSIS-1" joined (md5sum), and
// SAMPLE_UUID in stored order.
inline constexpr char SAMPLE_SERIAL[] = "F0943DE14781E85F74128E43836211A7";
inline constexpr char SAMPLE_UUID_TEXT[] = "4C5A0211930E47B8A61D007C2FE95831";

}  // namespace tavik::fixtures

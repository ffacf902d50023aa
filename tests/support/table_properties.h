// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Property check of everything the run modes do with a table, on arbitrary
// bytes: shared by the table fuzz target and the replay of its kept inputs
// in the unit tests.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavik::fixtures {

// The two firmware files packed into one input: one byte giving the length
// of the entry point file, that many bytes of it (fewer when the input ends
// early), then the whole table file.
struct FirmwareInput {
  std::span<const std::uint8_t> entry_point_file;
  std::span<const std::uint8_t> table_file;
};

FirmwareInput split_firmware_input(std::span<const std::uint8_t> input);

// The inverse of split_firmware_input; an entry point file longer than 255
// bytes is cut to 255.
std::vector<std::uint8_t> join_firmware_input(std::span<const std::uint8_t> entry_point_file,
                                              std::span<const std::uint8_t> table_file);

// Locates the entry point (mending its checksum first when that is all that
// is wrong with it, so that mutated versions and lengths still reach the
// table) and then checks, on the table:
// - the walk: ends within a bound that follows from the table's size and
//   keeps reporting the end afterwards; offsets only move forward and never
//   past the table bytes; a structure is yielded with the type, handle and
//   UUID bytes that stand at its offset; its serial number is the string its
//   field names, found by an independent split of its own string set, and a
//   string number reported as invalid names no string there;
//   after an error that it cannot step past it yields nothing further on;
//   every failure text matches its fields;
// - the identity: the last base board, system and chassis serial before the
//   first walk error, or the message of the first one missing;
// - the machine serial and the UUID texts: 32 upper-case hex digits of their
//   bytes;
// - the UUIDs: every decodable System UUID to the end of the walk, and the
//   rule of exactly one;
// - the vendor report: whole lines, hid equal to the serial text whenever
//   the identity is complete (empty otherwise), then the UUID and CPU lines
//   or the UUID failure after the hid line.
// Returns a description of the first property that does not hold.
std::optional<std::string> check_table_properties(std::span<const std::uint8_t> input);

}  // namespace tavik::fixtures

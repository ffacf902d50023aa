// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Property check of locate_entry_point on arbitrary bytes, shared by the
// fuzz target and the replay of its kept inputs in the unit tests.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavik::fixtures {

// Runs locate_entry_point on `entry_point_file` and compares its result with
// an independent model of the rules: the first anchor on a 16-byte step
// decides; size, version, length and checksum are checked in that order;
// the accepted entry point carries the fields and bytes from its anchor.
// Also checks each failure text. Returns a description of the first
// difference, or nothing when the result is right.
std::optional<std::string> check_entry_point_properties(std::span<const std::uint8_t> entry_point_file);

}  // namespace tavik::fixtures

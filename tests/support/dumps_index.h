// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Reads the table of expected results from the INDEX.md of the real SMBIOS
// dumps folder: for each case, what the tool's rules give for its tables.

#include <array>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavik::fixtures {

// One row of the INDEX's "What the tool's rules give for each table".
struct IndexResults {
  std::string serial_mode;  // 32 hexadecimal digits, or "Error: " and the message
  // The Serial Number bytes of base board, system and chassis; none when
  // the INDEX shows none ("—").
  std::optional<std::array<std::string, 3>> identity_strings;
  // The first structure error of the identity walk; none when it has none.
  std::optional<std::string> walk_stopped_by;
  std::string uuid_mode;  // 32 hexadecimal digits, or the failure message
};

// The rows of the results table by case name, or why they cannot be had.
std::expected<std::map<std::string, IndexResults>, std::string> read_index_results(const std::string& index_path);

// The INDEX's escaping undone: \xNN is one byte; \| \\ \" are the
// character after the backslash.
std::expected<std::string, std::string> unescape_index_text(std::string_view text);

}  // namespace tavik::fixtures

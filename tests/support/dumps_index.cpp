// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "dumps_index.h"

#include <vector>

#include "smbios_dumps.h"

namespace tavik::fixtures {
namespace {

// The results table is the first run of "|" lines after this heading. A cell holding only `NONE`
// stands for an absent value.
constexpr std::string_view RESULTS_HEADING = "## What the tool's rules give for each table";
constexpr std::string_view NONE = "—";
constexpr std::string_view HEADER_FIRST_CELL = "Case";
constexpr std::size_t RESULT_COLUMNS = 6;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The cells of a "| a | b |" row, split at the "|" without a backslash.
std::vector<std::string_view> cells_of(std::string_view row) {
  std::vector<std::string_view> cells;
  std::size_t start = 1;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '\\') {
      ++i;
    } else if (row[i] == '|') {
      cells.push_back(trimmed(row.substr(start, i - start)));
      start = i + 1;
    }
  }
  return cells;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The three quoted strings of an identity cell: "a" / "b" / "c".
std::expected<std::array<std::string, 3>, std::string> identity_strings(std::string_view cell) {
  std::array<std::string, 3> strings;
  std::string_view rest = cell;
  for (std::size_t n = 0; n < strings.size(); ++n) {
    if (n > 0) {
      if (!rest.starts_with(" / ")) return std::unexpected("no \" / \" between strings in: " + std::string(cell));
      rest.remove_prefix(3);
    }
    if (!rest.starts_with('"')) return std::unexpected("no opening quote in: " + std::string(cell));
    std::size_t close = 1;
    while (close < rest.size() && rest[close] != '"') close += rest[close] == '\\' ? 2u : 1u;
    if (close >= rest.size()) return std::unexpected("no closing quote in: " + std::string(cell));
    auto value = unescape_index_text(rest.substr(1, close - 1));
    if (!value) return std::unexpected(value.error());
    strings[n] = std::move(*value);
    rest.remove_prefix(close + 1);
  }
  if (!rest.empty()) return std::unexpected("more than three strings in: " + std::string(cell));
  return strings;
}

std::expected<IndexResults, std::string> results_of(const std::vector<std::string_view>& cells) {
  // The caller has checked for six cells. The two mode cells are copied as they stand, with no
  // unescaping.
  IndexResults results{.serial_mode = std::string(cells[1]), .uuid_mode = std::string(cells[4])};
  if (cells[2] != NONE) {
    auto strings = identity_strings(cells[2]);
    if (!strings) return std::unexpected(strings.error());
    results.identity_strings = std::move(*strings);
  }
  if (cells[3] != NONE) {
    auto stopped_by = unescape_index_text(cells[3]);
    if (!stopped_by) return std::unexpected(stopped_by.error());
    results.walk_stopped_by = std::move(*stopped_by);
  }
  return results;
}

}  // namespace

// "\x" followed by two hex digits of either case gives that byte, so "\x41" gives 'A'. A backslash
// before any other character gives that character, so "\|" gives '|'. A lone trailing backslash,
// or "\x" without two hex digits, fails.
std::expected<std::string, std::string> unescape_index_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] != 'x') {
      out += text[++i];
    } else if (i + 3 < text.size() && hex_digit(text[i + 2]) >= 0 && hex_digit(text[i + 3]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
      i += 3;
    } else {
      return std::unexpected("bad escape in: " + std::string(text));
    }
  }
  return out;
}

// Any malformed row fails the whole read. The header and separator rows are skipped. For a case
// named twice, `emplace` keeps the first row.
std::expected<std::map<std::string, IndexResults>, std::string> read_index_results(const std::string& index_path) {
  const auto bytes = read_whole_file(index_path);
  if (!bytes) return std::unexpected(bytes.error());
  const std::string index(bytes->begin(), bytes->end());
  std::size_t at = index.find(RESULTS_HEADING);
  if (at == std::string::npos) return std::unexpected("no results table in " + index_path);

  std::map<std::string, IndexResults> rows;
  bool in_table = false;
  while (at < index.size()) {
    // A last line with no newline ends at the file's end. `at` then passes `index.size()`, and the
    // loop stops.
    const std::size_t end = std::min(index.find('\n', at), index.size());
    const std::string_view line(index.data() + at, end - at);
    at = end + 1;
    // Lines before the table, the heading among them, are passed over. The first non-"|" line
    // after a row ends the table.
    if (!line.starts_with('|')) {
      if (in_table) break;
      continue;
    }
    in_table = true;
    const auto cells = cells_of(line);
    if (cells.size() != RESULT_COLUMNS) return std::unexpected("row without six cells: " + std::string(line));
    if (cells[0] == HEADER_FIRST_CELL || cells[0].starts_with("---")) continue;
    auto results = results_of(cells);
    if (!results) return std::unexpected(std::string(cells[0]) + ": " + results.error());
    rows.emplace(std::string(cells[0]), std::move(*results));
  }
  return rows;
}

}  // namespace tavik::fixtures

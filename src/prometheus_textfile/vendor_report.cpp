// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "vendor_report.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace tavik {
namespace {

// Only upper-case digits pass, so a lower-case digest is no report.
bool is_upper_hex(char character) {
  return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F');
}

bool is_digest(std::string_view text) {
  return text.size() == 32 && std::ranges::all_of(text, is_upper_hex);
}

// No leading zero is allowed, so "0" and "007" are refused, while "12" passes.
bool is_count(std::string_view text) {
  return !text.empty() && text.front() != '0' &&
         std::ranges::all_of(text, [](char character) { return character >= '0' && character <= '9'; });
}

// The value of `line` when it is `prefix` VALUE `suffix` and VALUE passes
// `valid`.
std::optional<std::string> line_value(std::string_view line, std::string_view prefix, std::string_view suffix,
                                      bool (*valid)(std::string_view)) {
  // The size check catches a line where the prefix and the suffix overlap: `hid = "` starts with
  // `hid = "` and ends with `"`, but its 7 bytes are fewer than 8.
  if (!line.starts_with(prefix) || !line.ends_with(suffix) || line.size() < prefix.size() + suffix.size()) {
    return std::nullopt;
  }
  const std::string_view value = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
  if (!valid(value)) return std::nullopt;
  return std::string(value);
}

// One expected line: its name for messages, its shape, its check, and the report field that
// `value` points to.
struct ReportLine {
  std::string_view name;
  std::string_view prefix;
  std::string_view suffix;
  bool (*valid)(std::string_view);
  std::string VendorReport::*value;
};

// A firmware whose identity is incomplete has an empty hid.
const std::array<ReportLine, 3> REPORT_LINES{{
    {"hid", "hid = \"", "\"", [](std::string_view text) { return text.empty() || is_digest(text); },
     &VendorReport::hid},
    {"system_uuid", "system_uuid = \"", "\"", is_digest, &VendorReport::system_uuid},
    {"PROC", "PROC = ", "", is_count, &VendorReport::proc},
}};

}  // namespace

std::expected<VendorReport, std::string> read_vendor_report(std::string_view output) {
  VendorReport report;
  int number = 0;
  // The lines must come in the order of REPORT_LINES, each ending in a line feed. A last line with
  // none finds no '\n' and is reported as wrong.
  for (const ReportLine& expected : REPORT_LINES) {
    ++number;
    const std::string name(expected.name);
    if (output.empty()) return std::unexpected("the report ends before its " + name + " line");
    const std::size_t end = output.find('\n');
    std::optional<std::string> value;
    if (end != std::string_view::npos) {
      value = line_value(output.substr(0, end), expected.prefix, expected.suffix, expected.valid);
    }
    if (!value) return std::unexpected("the report's line " + std::to_string(number) + " is not its " + name + " line");
    report.*expected.value = std::move(*value);
    // Here `end` is a real position, because a missing line feed has already returned, so `end +
    // 1` skips that line feed.
    output.remove_prefix(end + 1);
  }
  // Anything left after the PROC line, even a single empty line, is refused.
  if (!output.empty()) return std::unexpected(std::string("the report goes on after its PROC line"));
  return report;
}

}  // namespace tavik

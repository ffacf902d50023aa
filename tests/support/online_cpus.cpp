// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "online_cpus.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace tavik::fixtures {
namespace {

// "re" opens the file close-on-exec. Returns nothing if the file cannot be opened or is empty,
// otherwise the first line with its newline.
std::optional<std::string> read_first_line(const char* path) {
  std::FILE* file = std::fopen(path, "re");
  if (file == nullptr) return std::nullopt;
  // Zeroed so the buffer is always terminated, even for a line cut at 4095 bytes.
  char buffer[4096] = {};
  const bool read = std::fgets(buffer, sizeof buffer, file) != nullptr;
  std::fclose(file);
  if (!read) return std::nullopt;
  return std::string(buffer);
}

// Parses a decimal number at the start of `text`, moving past it.
std::optional<std::uint32_t> take_number(std::string_view& text) {
  std::uint32_t value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<std::uint32_t>(text[digits] - '0');
    ++digits;
  }
  // Zero digits means no number here, and the caller treats that as a malformed list.
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

}  // namespace

// Reads a list such as "0-3,8,10-11" and counts the CPUs in it: 4+1+2 = 7. A ',' is skipped after
// each entry. Any other character where a number should start makes the whole line unreadable.
std::optional<std::uint32_t> online_cpus_from_sysfs() {
  const auto line = read_first_line("/sys/devices/system/cpu/online");
  if (!line) return std::nullopt;
  std::string_view text = *line;
  std::uint32_t count = 0;
  while (!text.empty() && text.front() != '\n') {
    const auto first = take_number(text);
    if (!first) return std::nullopt;
    std::uint32_t last = *first;
    if (!text.empty() && text.front() == '-') {
      text.remove_prefix(1);
      const auto end = take_number(text);
      // A range whose end is below its start, such as "5-2", is refused rather than counted.
      if (!end || *end < *first) return std::nullopt;
      last = *end;
    }
    count += last - *first + 1;
    if (!text.empty() && text.front() == ',') text.remove_prefix(1);
  }
  // A line with no numbers counts zero, and zero is treated as unreadable.
  if (count == 0) return std::nullopt;
  return count;
}

// Returns the count, or a note saying the file is unreadable. Either way the result ends in a
// newline.
std::string online_cpus_line() {
  const auto online = online_cpus_from_sysfs();
  return online ? std::to_string(*online) + "\n" : std::string("(/sys/devices/system/cpu/online unreadable)\n");
}

}  // namespace tavik::fixtures

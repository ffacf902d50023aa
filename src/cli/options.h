// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tavik {

// The parsed command line: five switches, all off unless given.
struct Options {
  bool verbose = false;
  bool uuid = false;
  bool report = false;
  bool cpus = false;
  bool version = false;

  bool operator==(const Options&) const = default;
};

// The early end of parsing: a usage request (status 0) or a command-line
// error (status 1). `text` is printed on standard output followed by "\n".
struct UsageExit {
  std::string text;
  bool is_error = false;
};

// Parses the arguments that follow the program path. Arguments are handled
// as bytes: an argument that is not valid UTF-8 is simply unrecognized.
std::expected<Options, UsageExit> parse_command_line(std::string_view command_name,
                                                     std::span<const std::string_view> arguments);

// The last "/"-separated component of the program path, skipping empty and
// "." components; the whole path when there is no such component or when it
// is "..".
std::string_view command_name_from_path(std::string_view program_path);

std::string usage_text(std::string_view command_name);

// parse_command_line over the process's own arguments, named after the
// program path (or "tavik-serial" when there is none). The caller prints a
// usage exit and ends the process with its status.
std::expected<Options, UsageExit> options_from_process(int argc, const char* const* argv);

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "log/log.h"

namespace tavik {

// Every line of the program names this target, and every call site this
// module path.
inline constexpr std::string_view LOG_TARGET = "tavik_serial";
inline constexpr std::string_view LOG_MODULE_PATH = "tavik_serial";

// "[LEVEL][tavik_serial] <message>\n": the message goes out as it is, with
// no time stamp and nothing escaped, so a line break inside it stays one.
std::string format_log_line(LogLevel level, std::string_view message);

// What is written to standard error when a log line could not be: the line
// (without its "\n"), the record it came from with the call's source
// position, and the text of the write error `error_number`.
std::string format_write_failure_report(LogLevel level, std::string_view message,
                                        const std::source_location& location, int error_number);

}  // namespace tavik

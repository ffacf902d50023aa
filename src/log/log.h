// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <expected>
#include <source_location>
#include <string_view>

#include "error/error_chain.h"

namespace tavik {

// Ordered from lowest to highest; a message passes when its level is not
// above the installed threshold. `Off` is only ever a threshold.
enum class LogLevel : std::uint8_t { Off, Error, Warn, Info, Debug, Trace };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE" ("OFF" for Off).
std::string_view log_level_name(LogLevel level);

// Installs the process-wide log on standard error, at threshold Debug when
// `verbose` is set and Warn otherwise. Fails if a log is already installed.
std::expected<void, ErrorChain> install_log(bool verbose);

// True when the installed threshold lets a message of `level` pass; false
// for every level before install_log. Costs one comparison.
bool log_enabled(LogLevel level);

// Writes "[LEVEL][tavik_serial] <message>\n" to standard error as one write,
// when log_enabled(level). Callers that build `message` from values test
// log_enabled first so nothing is formatted for a line that is not written.
void log_message(LogLevel level, std::string_view message,
                 std::source_location location = std::source_location::current());

}  // namespace tavik

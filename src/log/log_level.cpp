// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "log/log.h"

namespace tavik {

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return "ERROR";
    case LogLevel::Warn:
      return "WARN";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Trace:
      return "TRACE";
    // Off breaks out to the shared return, and so does any value cast from a number outside the
    // enumerators, so every input gets a name and no path ends without a return.
    case LogLevel::Off:
      break;
  }
  return "OFF";
}

}  // namespace tavik

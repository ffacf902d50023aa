// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "log/log_line.h"

#include "error/error_chain.h"

namespace tavik {

std::string format_log_line(LogLevel level, std::string_view message) {
  const std::string_view name = log_level_name(level);
  std::string line;
  line.reserve(name.size() + LOG_TARGET.size() + message.size() + 5);
  line += '[';
  line += name;
  line += "][";
  line += LOG_TARGET;
  line += "] ";
  line += message;
  line += '\n';
  return line;
}

std::string format_write_failure_report(LogLevel level, std::string_view message,
                                        const std::source_location& location, int error_number) {
  std::string line = format_log_line(level, message);
  line.pop_back();  // the report shows the line without its separator

  std::string report = "Error performing logging.\n\tattempted to log: ";
  report += line;
  report += "\n\trecord: level=";
  report += log_level_name(level);
  report += " target=";
  report += LOG_TARGET;
  report += " message=\"";
  report += line;
  report += "\" module_path=";
  report += LOG_MODULE_PATH;
  report += " file=";
  report += location.file_name();
  report += " line=";
  report += std::to_string(location.line());
  report += "\n\tlogging error: ";
  report += os_error_text(error_number);
  // The report ends with the error text, without a line break of its own:
  // its form is fixed, and by the time it is written standard error has
  // just failed, so whatever follows it rarely gets out at all.
  return report;
}

}  // namespace tavik

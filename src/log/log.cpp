// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "log/log.h"

#include <unistd.h>

#include "log/log_line.h"
#include "os/write_all.h"

namespace tavik {
namespace {

// The one process-wide threshold, Off until install_log. Install only ever
// sets Warn or Debug, so "installed" and "not Off" are the same thing.
constinit LogLevel installed_threshold = LogLevel::Off;

}  // namespace

std::expected<void, ErrorChain> install_log(bool verbose) {
  if (installed_threshold != LogLevel::Off) {
    return std::unexpected(ErrorChain::from_message("A diagnostic log is already installed"));
  }
  installed_threshold = verbose ? LogLevel::Debug : LogLevel::Warn;
  return {};
}

bool log_enabled(LogLevel level) {
  // A message passes when its level is not above the threshold, and no
  // message ever passes at Off. Counting levels from Error as 0 makes Off
  // wrap to the largest unsigned value, so both rules are one comparison:
  // level - 1 < threshold holds exactly for Error..threshold.
  return static_cast<unsigned>(level) - 1U < static_cast<unsigned>(installed_threshold);
}

void log_message(LogLevel level, std::string_view message, std::source_location location) {
  if (!log_enabled(level)) return;
  // The whole line goes out in one write(2), so no other output of this
  // single-threaded process can land inside it; write_all only loops on the
  // rare partial write.
  const int error_number = write_all(STDERR_FILENO, format_log_line(level, message));
  if (error_number == 0) return;
  // The run goes on as if the line had been written. If the report cannot
  // be written either, standard error is beyond use and there is nowhere
  // left to say so: it is dropped.
  (void)write_all(STDERR_FILENO, format_write_failure_report(level, message, location, error_number));
}

}  // namespace tavik

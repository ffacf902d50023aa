// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <optional>
#include <string>

namespace tavik {

// The failure value of every operation that can fail: an outermost message
// and at most one cause, the text of the operating-system error beneath it.
// Only the entry point turns it into text for the user (see error_report).
class ErrorChain {
 public:
  static ErrorChain from_message(std::string message);
  // `error_number` is an errno value; the cause becomes its text as
  // os_error_text gives it.
  static ErrorChain with_cause(std::string message, int error_number);

  const std::string& message() const { return message_; }
  const std::optional<std::string>& cause() const { return cause_; }

 private:
  ErrorChain(std::string message, std::optional<std::string> cause);

  std::string message_;
  std::optional<std::string> cause_;
};

// The system's description of `error_number`, then " (os error N)".
std::string os_error_text(int error_number);

}  // namespace tavik

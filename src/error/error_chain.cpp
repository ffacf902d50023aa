// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "error/error_chain.h"

#include <string.h>

#include <utility>

namespace tavik {
namespace {

// strerror_r comes in two shapes: glibc's GNU variant returns a pointer that
// may or may not point into the buffer; the XSI variant returns a status and
// always fills the buffer. Overloads pick whichever the C library declares.
[[maybe_unused]] const char* description_from(char* result, const char* /*buffer*/) {
  return result;
}
[[maybe_unused]] const char* description_from(int result, const char* buffer) {
  return result == 0 ? buffer : "Unknown error";
}

}  // namespace

ErrorChain::ErrorChain(std::string message, std::optional<std::string> cause)
    : message_(std::move(message)), cause_(std::move(cause)) {}

ErrorChain ErrorChain::from_message(std::string message) {
  return ErrorChain(std::move(message), std::nullopt);
}

ErrorChain ErrorChain::with_cause(std::string message, int error_number) {
  return ErrorChain(std::move(message), os_error_text(error_number));
}

std::string os_error_text(int error_number) {
  char buffer[256] = {};
  const char* description = description_from(strerror_r(error_number, buffer, sizeof buffer), buffer);
  std::string text = description;
  text += " (os error ";
  text += std::to_string(error_number);
  text += ')';
  return text;
}

}  // namespace tavik

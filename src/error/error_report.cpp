// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "error/error_report.h"

namespace tavik {

std::string error_report(const ErrorChain& error) {
  std::string report = "Error: ";
  report += error.message();
  if (error.cause()) {
    report += "\n\nCaused by:\n    ";
    // Every line break in the cause is followed by four spaces, so a cause "a\nb" ends up as "
    // a\n    b".
    for (char c : *error.cause()) {
      report += c;
      if (c == '\n') report += "    ";
    }
  }
  report += '\n';
  return report;
}

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/line_output.h"

#include <unistd.h>

#include <string>

#include "cli/write_all.h"
#include "error/error_chain.h"

namespace tavik {

void StandardOutput::write_lines(std::string_view lines) {
  if (const int error = write_all(STDOUT_FILENO, lines); error != 0) {
    exit_on_stdout_failure(error);
  }
}

void exit_with_fault(std::string_view diagnostic) {
  std::string line = "tavik-serial: ";
  line += diagnostic;
  line += '\n';
  // Nothing more can be done if standard error fails too.
  (void)write_all(STDERR_FILENO, line);
  ::_exit(EXIT_FAULT);
}

void exit_on_stdout_failure(int error_number) {
  exit_with_fault("failed printing to stdout: " + os_error_text(error_number));
}

}  // namespace tavik

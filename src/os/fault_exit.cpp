// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/fault_exit.h"

#include <unistd.h>

#include <string>

#include "error/error_chain.h"
#include "os/write_all.h"

namespace tavik {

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

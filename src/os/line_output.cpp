// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/line_output.h"

#include <unistd.h>

#include "os/fault_exit.h"
#include "os/write_all.h"

namespace tavik {

void StandardOutput::write_lines(std::string_view lines) {
  if (const int error = write_all(STDOUT_FILENO, lines); error != 0) {
    exit_on_stdout_failure(error);
  }
}

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/fault_exit.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <new>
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

void end_on_library_exception(const std::exception& exception) {
  if (dynamic_cast<const std::bad_alloc*>(&exception) != nullptr) {
    (void)write_all(STDERR_FILENO, "tavik-serial: out of memory\n");
    ::_exit(EXIT_FAULT);
  }
  // The line is put together in place, without allocating.
  static constexpr char PREFIX[] = "tavik-serial: internal error: ";
  char line[256];
  std::size_t length = sizeof PREFIX - 1;
  ::memcpy(line, PREFIX, length);
  const char* what = exception.what();
  if (what == nullptr) what = "";
  const std::size_t what_length = ::strnlen(what, sizeof line - length - 1);
  ::memcpy(line + length, what, what_length);
  length += what_length;
  line[length++] = '\n';
  (void)write_all(STDERR_FILENO, std::string_view(line, length));
  ::abort();
}

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string_view>

namespace tavik {

// Where a run writes its result lines. Each call hands over whole lines,
// each ending in "\n"; an implementation passes them on at once, so that the
// lines written before a later failure are out before the error report.
class LineOutput {
 public:
  virtual void write_lines(std::string_view lines) = 0;

 protected:
  ~LineOutput() = default;
};

// The process's standard output. A write that fails ends the process at
// once with status 101 and a diagnostic on standard error; a standard output
// that was closed at start was reopened on /dev/null and so never fails.
class StandardOutput final : public LineOutput {
 public:
  void write_lines(std::string_view lines) override;
};

// Status of a process ended by a fault outside the ErrorChain path, such as
// a standard output that cannot be written.
inline constexpr int EXIT_FAULT = 101;

// Writes "tavik-serial: <diagnostic>\n" to standard error and ends the
// process at once with EXIT_FAULT.
[[noreturn]] void exit_with_fault(std::string_view diagnostic);

// exit_with_fault with "failed printing to stdout: <os error text>".
[[noreturn]] void exit_on_stdout_failure(int error_number);

}  // namespace tavik

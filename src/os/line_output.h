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
// once with status 101 and a diagnostic on standard error (see
// fault_exit.h); a standard output that was closed at start was reopened on
// /dev/null and so never fails.
class StandardOutput final : public LineOutput {
 public:
  void write_lines(std::string_view lines) override;
};

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// For tests whose forked children install the process-wide log: a whole
// run (tool_run.h) or a body in run_in_child (forked_child.h). A child
// inherits the test process's log, and a second install fails, so a test
// installs the log only ever in a child of its own; then each child starts
// without one, as the tool does, in whatever order the tests run and
// whether they share one process or not. A test that installed it in the
// test process itself would break every later such test: this names it.
//
//   class DiagnosticLog : public LogOnlyInChildren {};

#include <gtest/gtest.h>

#include "log/log.h"

namespace tavik::fixtures {

inline void assert_no_log_in_test_process() {
  ASSERT_FALSE(log_enabled(LogLevel::Error))
      << "an earlier test installed the process-wide log in the test process itself; "
         "install it in a forked child (forked_child.h)";
}

class LogOnlyInChildren : public ::testing::Test {
 protected:
  void SetUp() override { assert_no_log_in_test_process(); }
};

}  // namespace tavik::fixtures

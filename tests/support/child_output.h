// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Reading a child's standard output and error and waiting for its end.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace tavik::fixtures {

struct ChildOutput {
  std::string out;
  std::string err;
  int status = -1;  // exit status; -1 when ended by a signal
  int signal = 0;   // the signal that ended it, 0 when it exited
  bool killed_at_time_limit = false;
};

// Reads both pipes at once (poll), so a child that fills one of them while
// the other is being waited on cannot deadlock, then reaps the child. A
// descriptor of -1 stands for a stream that is not captured. Both pipes are
// closed on return. A child still running at `time_limit` is killed with
// SIGKILL.
ChildOutput collect_child_output(pid_t child, int out_fd, int err_fd, std::chrono::milliseconds time_limit);

}  // namespace tavik::fixtures

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavik::fixtures {

// What a forked child left behind: how it ended and each write(2) it made
// to standard error, one entry per call.
struct ChildRun {
  int exit_status = -1;  // -1 when the child did not end through exit
  std::vector<std::string> stderr_writes;

  // Everything the child wrote to standard error, in order.
  std::string standard_error() const;
};

// Runs `body` in a forked child and ends the child with _exit(body()), so
// that process-wide state the body sets up (the installed log, a changed
// user) never reaches the test process. The child's standard error is a
// SOCK_SEQPACKET socket, which keeps the bounds of every write: a test sees
// not only the bytes but whether a line went out in one call.
ChildRun run_in_child(const std::function<int()>& body);

}  // namespace tavik::fixtures

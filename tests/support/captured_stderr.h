// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string>

namespace tavik::fixtures {

// Sends everything the process writes to file descriptor 2 into a private
// file while it lives, so a test can read the exact log lines a call wrote.
// Restores the real standard error when destroyed.
// Everything in the file open at `fd`, read from its start.
std::string file_contents(int fd);

class CapturedStderr {
 public:
  CapturedStderr();
  ~CapturedStderr();
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  // Everything written to standard error since the capture began.
  std::string text() const;

 private:
  int saved_stderr_ = -1;
  int capture_fd_ = -1;
};

}  // namespace tavik::fixtures

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "captured_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace tavik::fixtures {

CapturedStderr::CapturedStderr() {
  // An unnamed file: nothing to clean up, and it vanishes with the process.
  capture_fd_ = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  saved_stderr_ = ::dup(STDERR_FILENO);
  if (capture_fd_ < 0 || saved_stderr_ < 0 || ::dup2(capture_fd_, STDERR_FILENO) < 0) std::abort();
}

CapturedStderr::~CapturedStderr() {
  ::dup2(saved_stderr_, STDERR_FILENO);
  ::close(saved_stderr_);
  ::close(capture_fd_);
}

std::string file_contents(int fd) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
  return text;
}

std::string CapturedStderr::text() const { return file_contents(capture_fd_); }

}  // namespace tavik::fixtures

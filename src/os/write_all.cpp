// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/write_all.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace tavik {
namespace {

// A descriptor can be shared with a parent that set O_NONBLOCK on it; a
// full pipe then answers EAGAIN instead of making the write wait. Waits
// until it can take more. Returns 0, or the errno of a poll that failed.
// An error or hang-up condition also ends the wait: the write that follows
// then reports the real failure (EPIPE, for a reader that has gone).
int wait_until_writable(int fd) {
  pollfd polled{fd, POLLOUT, 0};
  for (;;) {
    if (::poll(&polled, 1, -1) >= 0) return 0;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {  // EWOULDBLOCK is the same number on Linux
        if (const int error = wait_until_writable(fd); error != 0) return error;
        continue;
      }
      return errno;
    }
    // A regular write of a non-empty buffer never returns 0; treat it as a
    // full device rather than loop for ever.
    if (written == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "file_contents.h"

#include <errno.h>
#include <unistd.h>

namespace tavik::fixtures {

// Reads with pread from offset 0 and never uses the descriptor's own offset, which a child sharing
// the open file may have moved. It stops at end of file or on an error, returning what it read up
// to then.
std::string file_contents(int fd) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
  return text;
}

}  // namespace tavik::fixtures

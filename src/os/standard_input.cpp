// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/standard_input.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace tavik {

// Closed first, so that /dev/null takes its number as the lowest free one:
// that needs no descriptor beside those the process holds, where a
// resource limit leaves it none to spare.
std::expected<void, ErrorChain> detach_standard_input() {
  (void)::close(STDIN_FILENO);
  int null;
  do {
    null = ::open("/dev/null", O_RDONLY);
  } while (null < 0 && errno == EINTR);
  if (null == STDIN_FILENO) return {};
  const int error = null < 0 ? errno : EBADF;
  if (null >= 0) (void)::close(null);
  return std::unexpected(ErrorChain::with_cause("Unable to put /dev/null on standard input", error));
}

}  // namespace tavik

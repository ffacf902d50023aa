// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/process_setup.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

namespace tavik {
namespace {

constexpr int STANDARD_DESCRIPTORS = 3;

bool descriptor_is_open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Which of descriptors 0, 1 and 2 are closed. One poll with no events and no
// wait answers for all three, where asking one descriptor at a time costs a
// system call each: this runs on every start. A closed descriptor comes
// back as POLLNVAL, but so does an open one that cannot be polled (one
// opened with O_PATH, which any caller can hand over); only fcntl tells
// them apart, and it is asked only then. Such a descriptor stays as it is:
// writing to it fails like writing to any unwritable stream. poll refuses
// when the process may hold fewer than three descriptors (RLIMIT_NOFILE),
// and then each one is asked on its own.
void find_closed(bool (&closed)[STANDARD_DESCRIPTORS]) {
  pollfd standard[STANDARD_DESCRIPTORS] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  int polled;
  do {
    polled = ::poll(standard, STANDARD_DESCRIPTORS, 0);
  } while (polled < 0 && errno == EINTR);
  for (int fd = 0; fd < STANDARD_DESCRIPTORS; ++fd) {
    const bool maybe_closed = polled < 0 || (standard[fd].revents & POLLNVAL) != 0;
    closed[fd] = maybe_closed && !descriptor_is_open(fd);
  }
}

// Opens /dev/null on the lowest free descriptor, which is `fd` itself since
// every lower standard descriptor is open by the time this runs.
void open_dev_null_on(int fd) {
  int opened;
  do {
    opened = ::open("/dev/null", O_RDWR);
  } while (opened == -1 && errno == EINTR);
  if (opened != fd) ::abort();
}

}  // namespace

void prepare_process() {
  bool closed[STANDARD_DESCRIPTORS];
  find_closed(closed);
  for (int fd = 0; fd < STANDARD_DESCRIPTORS; ++fd) {
    if (closed[fd]) open_dev_null_on(fd);
  }
  // A write that would pass the file size limit (RLIMIT_FSIZE) then fails
  // with EFBIG, as one to a pipe whose reader has gone fails with EPIPE:
  // each becomes the failure of its stream rather than death by a signal
  // that leaves a cut result behind and says nothing.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "forked_child.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tavik::fixtures {
namespace {

// Larger than any write a test makes, so a record is never cut short.
constexpr std::size_t LARGEST_WRITE = 1 << 16;

// Each recv on SOCK_SEQPACKET returns exactly one record, so each entry is one write of the child.
std::vector<std::string> receive_writes(int socket) {
  std::vector<std::string> writes;
  std::string buffer(LARGEST_WRITE, '\0');
  for (;;) {
    const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // 0: every copy of the child's end is closed
    writes.emplace_back(buffer.data(), static_cast<std::size_t>(got));
  }
  return writes;
}

// Gives -1 when waitpid fails with anything but EINTR, or when the child ended by a signal rather
// than through exit.
int wait_for_exit(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string ChildRun::standard_error() const {
  std::string all;
  for (const std::string& piece : stderr_writes) all += piece;
  return all;
}

ChildRun run_in_child(const std::function<int()>& body) {
  int ends[2];
  // SOCK_CLOEXEC keeps both ends out of any program the test later execs. Aborting stops the whole
  // test, since no child can run without the pair.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
  // The send buffer is enlarged so that a record of LARGEST_WRITE bytes fits in it. The setsockopt
  // result is not checked.
  const int send_buffer = LARGEST_WRITE * 4;
  ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &send_buffer, sizeof send_buffer);

  const pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    ::close(ends[0]);
    // Status 127 tells the test that standard error could not be redirected, and body never ran.
    if (::dup2(ends[1], STDERR_FILENO) < 0) ::_exit(127);
    ::close(ends[1]);
    ::_exit(body());
  }
  ::close(ends[1]);
  ChildRun run;
  // End of stream comes only because the parent closed its own copy of ends[1] just above. Without
  // that close, recv would block forever.
  run.stderr_writes = receive_writes(ends[0]);
  ::close(ends[0]);
  // The wait comes after draining the socket, so a child blocked on a full socket can still
  // finish.
  run.exit_status = wait_for_exit(child);
  return run;
}

}  // namespace tavik::fixtures

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "child_output.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace tavik::fixtures {
namespace {

using Clock = std::chrono::steady_clock;

// After the kill, a pipe still held open by something the child left behind
// is given this long to reach end-of-file before it is abandoned.
constexpr std::chrono::milliseconds DRAIN_AFTER_KILL{2000};

// Pairs one pipe with the string it fills. A negative `fd` marks a stream that is not captured and
// is left out of the poll.
struct Capture {
  int fd;
  std::string* into;
};

// Clamped to 0..60000 ms. A passed deadline gives 0, so poll returns at once instead of waiting
// forever, since a negative timeout means no limit to poll. The 60 s cap keeps the loop returning
// to check the deadline.
int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Reads what is there; false at end-of-file or on an error.
bool read_available(int fd, std::string& into) {
  std::array<char, 65536> buffer;
  const ssize_t count = ::read(fd, buffer.data(), buffer.size());
  // An interrupted or empty nonblocking read keeps the stream open. Only a real end-of-file or
  // another error drops it.
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (count <= 0) return false;
  into.append(buffer.data(), static_cast<std::size_t>(count));
  return true;
}

class Collector {
 public:
  Collector(pid_t child, Clock::time_point deadline) : child_(child), deadline_(deadline) {}

  // Packs the captured descriptors to the front of `polled`, with `targets` kept at the same
  // indices, so poll sees only live ones.
  void read_pipes(std::array<Capture, 2> captures) {
    std::array<pollfd, 2> polled{};
    std::array<std::string*, 2> targets{};
    nfds_t open_count = 0;
    for (const Capture& capture : captures) {
      if (capture.fd < 0) continue;
      polled[open_count] = pollfd{capture.fd, POLLIN, 0};
      targets[open_count] = capture.into;
      ++open_count;
    }
    while (open_count > 0) {
      // Once the time limit passes, the child is killed and `current_deadline` moves to the kill
      // time plus `DRAIN_AFTER_KILL`.
      kill_if_past(deadline_);
      const int ready = ::poll(polled.data(), open_count, milliseconds_until(current_deadline()));
      if (ready < 0 && errno == EINTR) continue;
      // A timeout before the kill only loops back, so `kill_if_past` can act. After the kill, the
      // first timeout past the drain deadline abandons the pipes.
      if (ready == 0 && killed_ && Clock::now() >= current_deadline()) break;  // abandoned
      nfds_t i = 0;
      while (i < open_count) {
        // A hang-up also sets `revents`; the read then returns 0 and the stream is dropped below.
        if (polled[i].revents == 0 || read_available(polled[i].fd, *targets[i])) {
          ++i;
          continue;
        }
        // End of this stream: drop it, moving the last one into its place.
        ::close(polled[i].fd);
        // `i` is not advanced, so the entry moved into slot `i` is examined, with its own
        // `revents`, in the same pass.
        --open_count;
        polled[i] = polled[open_count];
        targets[i] = targets[open_count];
      }
    }
    // Only abandoned pipes are left here; pipes that reached end-of-file were closed in the loop.
    for (nfds_t i = 0; i < open_count; ++i) ::close(polled[i].fd);
  }

  void reap(ChildOutput& output) {
    int wait_status = 0;
    for (;;) {
      // Polled once a millisecond rather than blocking, so a child that closed its pipes but keeps
      // running is still killed at the deadline.
      const pid_t reaped = ::waitpid(child_, &wait_status, WNOHANG);
      if (reaped == child_) break;
      // On a lasting error, such as no such child, this returns and leaves every field at its
      // default: status -1, signal 0, not killed.
      if (reaped < 0 && errno != EINTR) return;
      kill_if_past(deadline_);
      const timespec pause{0, 1'000'000};
      ::nanosleep(&pause, nullptr);
    }
    output.killed_at_time_limit = killed_;
    if (WIFEXITED(wait_status)) output.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) output.signal = WTERMSIG(wait_status);
  }

 private:
  void kill_if_past(Clock::time_point deadline) {
    if (killed_ || Clock::now() < deadline) return;
    ::kill(child_, SIGKILL);
    killed_ = true;
    killed_at_ = Clock::now();
  }

  Clock::time_point current_deadline() const { return killed_ ? killed_at_ + DRAIN_AFTER_KILL : deadline_; }

  pid_t child_;
  Clock::time_point deadline_;
  bool killed_ = false;
  Clock::time_point killed_at_{};
};

}  // namespace

ChildOutput collect_child_output(pid_t child, int out_fd, int err_fd, std::chrono::milliseconds time_limit) {
  ChildOutput output;
  Collector collector(child, Clock::now() + time_limit);
  collector.read_pipes({Capture{out_fd, &output.out}, Capture{err_fd, &output.err}});
  collector.reap(output);
  return output;
}

}  // namespace tavik::fixtures

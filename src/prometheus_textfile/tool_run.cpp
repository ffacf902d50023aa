// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "tool_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "os/write_all.h"

namespace tavik {
namespace {

// The status a shell gives for a command it could not run.
constexpr int NOT_STARTED = 127;

struct Pipe {
  int read_end = -1;
  int write_end = -1;
};

// The pipe ends close at exec; dup2 in the child gives the copies on 1 and 2 no close-on-exec
// flag, so only those reach the tool.
std::expected<Pipe, ErrorChain> open_pipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return std::unexpected(ErrorChain::with_cause("cannot make a pipe", errno));
  return Pipe{ends[0], ends[1]};
}

// In the child: the streams in place, then the tool. Only returns from a
// failed exec.
[[noreturn]] void become_tool(const std::string& tool, const Pipe& output, const Pipe& error) {
  // The tool reads nothing, so standard input comes from /dev/null.
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(output.write_end, STDOUT_FILENO) < 0 ||
      ::dup2(error.write_end, STDERR_FILENO) < 0) {
    ::_exit(NOT_STARTED);
  }
  char option[] = "-r";
  std::string program = tool;
  // execv takes non-const strings, so argv[0] is a copy of the tool's path.
  char* arguments[] = {program.data(), option, nullptr};
  ::execv(tool.c_str(), arguments);
  (void)write_all(STDERR_FILENO, "no executable " + tool + ": " + os_error_text(errno) + "\n");
  ::_exit(NOT_STARTED);
}

// Reads from `fd` into `kept` until STREAM_LIMIT, then drops what comes.
// Returns false at the end of the stream.
bool read_some(int fd, std::string& kept) {
  std::array<char, 8192> buffer{};
  const ssize_t count = ::read(fd, buffer.data(), buffer.size());
  // EINTR and EAGAIN keep the stream open; any other read error ends it as if it had reached its
  // end.
  if (count < 0) return errno == EINTR || errno == EAGAIN;
  if (count == 0) return false;
  const std::string_view bytes(buffer.data(), static_cast<std::size_t>(count));
  // `kept` never grows past STREAM_LIMIT, so the subtraction cannot wrap. For example, 65,000
  // bytes kept and 8,192 read keep 536 more; once the stream is full, every further read adds
  // nothing.
  kept += bytes.substr(0, STREAM_LIMIT - kept.size());
  return true;
}

// Reads both streams to their ends, as the tool writes them.
void collect(int output_fd, int error_fd, ToolRun& run) {
  // Both streams are polled together, so a tool that blocks while writing one of them is never
  // left waiting while the other is read.
  std::array<pollfd, 2> streams{{{output_fd, POLLIN, 0}, {error_fd, POLLIN, 0}}};
  while (streams[0].fd >= 0 || streams[1].fd >= 0) {
    // An error of poll other than EINTR stops reading and keeps what was read so far.
    if (::poll(streams.data(), streams.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t index = 0; index < streams.size(); ++index) {
      pollfd& stream = streams[index];
      // poll skips a negative descriptor, so a stream set to -1 at its end drops out. At its end a
      // stream reports POLLHUP, and the read then returns 0.
      if (stream.fd < 0 || stream.revents == 0) continue;
      if (!read_some(stream.fd, index == 0 ? run.standard_output : run.standard_error)) stream.fd = -1;
    }
  }
}

}  // namespace

// The parent closes its write ends before reading; otherwise its own copies would keep the pipes
// open, and collect would never see the end of the streams.
std::expected<ToolRun, ErrorChain> run_tool(const std::string& tool) {
  auto output = open_pipe();
  if (!output) return std::unexpected(output.error());
  auto error = open_pipe();
  if (!error) return std::unexpected(error.error());
  const pid_t child = ::fork();
  if (child < 0) return std::unexpected(ErrorChain::with_cause("cannot start " + tool, errno));
  // The child never returns from here.
  if (child == 0) become_tool(tool, *output, *error);
  ::close(output->write_end);
  ::close(error->write_end);
  // exit_status stays -1 unless the child exits normally.
  ToolRun run{.exit_status = -1, .signal_number = 0};
  collect(output->read_end, error->read_end, run);
  ::close(output->read_end);
  ::close(error->read_end);
  int status = 0;
  // Retries after EINTR and reaps the child. A failed wait loses the output that was read.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(ErrorChain::with_cause("cannot wait for " + tool, errno));
  }
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal_number = WTERMSIG(status);
  return run;
}

}  // namespace tavik

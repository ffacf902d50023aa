// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "process_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "sandbox.h"

namespace tavik::fixtures {
namespace {

// Reads the whole file in 4096-byte pieces. It gives an empty text when the file cannot be opened,
// and a failing read ends the text at what was read so far.
std::string read_proc_file(pid_t pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

// The state letter of /proc/PID/stat: after the command name in brackets.
char process_state(pid_t pid) {
  const std::string stat = read_proc_file(pid, "stat");
  // The last ')' is searched for because the command name in brackets may itself contain ')'. The
  // state letter sits two characters after it, past the space.
  const std::size_t name_end = stat.rfind(')');
  // 'X' also stands for an unreadable or cut-short stat, so the caller treats it like a process
  // that is gone.
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return 'X';
  return stat[name_end + 2];
}

// The number of the system call the process sleeps in, or -1 while it runs
// in user space ("-1 ...") or is running ("running").
long current_system_call(pid_t pid) {
  const std::string text = read_proc_file(pid, "syscall");
  // Both "-1 ..." and "running" fail the leading-digit test, so only a real call number is parsed.
  if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
  return std::strtol(text.c_str(), nullptr, 10);
}

// The first child of the process's main thread, or nullopt for none.
std::optional<pid_t> first_child(pid_t pid) {
  // The path is relative to /proc/PID. For the main thread, whose id is PID, it lists the children
  // as space-separated numbers, and only the first is parsed.
  const std::string path = "task/" + std::to_string(pid) + "/children";
  const std::string children = read_proc_file(pid, path.c_str());
  if (children.empty()) return std::nullopt;
  return static_cast<pid_t>(std::strtol(children.c_str(), nullptr, 10));
}

// Only first children are followed, level by level, down to a process that has none.
pid_t youngest_descendant(pid_t pid) {
  while (const auto child = first_child(pid)) pid = *child;
  return pid;
}

}  // namespace

std::optional<pid_t> wait_until_sleeping_in(pid_t pid, std::initializer_list<long> numbers) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t program = youngest_descendant(pid);
    const char state = process_state(program);
    // Only the started process ending counts. A descendant that vanishes is simply looked for
    // again on the next round.
    if (program == pid && (state == 'Z' || state == 'X')) return std::nullopt;
    // Only an interruptible sleep ('S') is checked against the wanted call numbers.
    if (state == 'S') {
      const long number = current_system_call(program);
      for (const long wanted : numbers) {
        if (number == wanted) return program;
      }
    }
    // Polls every millisecond until the ten-second deadline.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

std::optional<std::string> system_calls_unwatchable_reason() {
  const auto emulator = tool_emulator();
  if (!emulator) return std::nullopt;
  return "the tool runs under " + std::string(*emulator) +
         ", and /proc shows the emulator's system calls, numbered for the build machine";
}

std::optional<std::string> process_status_field(pid_t pid, const std::string& name) {
  const std::string status = read_proc_file(pid, "status");
  const std::string key = "\n" + name + ":";
  // The "\n" before both texts lets the first line match like any other, and stops "Name:" from
  // matching inside a longer field name. Since the search runs in the prefixed text, at +
  // key.size() - 1 is the index in status just after the colon. For example, status
  // "Name:\tbash\nCapEff:\t0000\n" gives at 11, begin 18 (the tab), then 19 after skipping it.
  const std::size_t at = ("\n" + status).find(key);
  if (at == std::string::npos) return std::nullopt;
  std::size_t begin = at + key.size() - 1;
  while (begin < status.size() && (status[begin] == '\t' || status[begin] == ' ')) ++begin;
  const std::size_t end = status.find('\n', begin);
  return status.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace tavik::fixtures

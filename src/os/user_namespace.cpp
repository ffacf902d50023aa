// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/user_namespace.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {
namespace {

// The whole text of a file of this process's own /proc, or nullopt when it
// cannot be read or is not on a proc file system: whoever controls the
// mounts could lay a file of their own at that path, and only the kernel's
// answer counts. Read only on the rare paths that need it.
std::optional<std::string> own_proc_file(const char* path) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  struct statfs file_system = {};
  std::optional<std::string> text;
  if (::fstatfs(fd, &file_system) == 0 && file_system.f_type == PROC_SUPER_MAGIC) {
    text.emplace();
    char chunk[512];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) text.reset();
      if (got <= 0) break;
      text->append(chunk, static_cast<std::size_t>(got));
    }
  }
  (void)::close(fd);
  return text;
}

// The numbers of a map's text, in order: each line holds three (the first
// id here, the first id outside, the count).
std::optional<std::vector<unsigned long>> numbers_of(std::string_view text) {
  std::vector<unsigned long> numbers;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  for (;;) {
    while (at != end && (*at == ' ' || *at == '\n')) ++at;
    if (at == end) return numbers;
    unsigned long number = 0;
    const auto [next, error] = std::from_chars(at, end, number);
    if (error != std::errc()) return std::nullopt;
    numbers.push_back(number);
    at = next;
  }
}

}  // namespace

bool namespace_may_hold_outside_root(IdMap map) {
  const auto text = own_proc_file(map == IdMap::Users ? "/proc/self/uid_map" : "/proc/self/gid_map");
  if (!text) return true;
  const auto numbers = numbers_of(*text);
  if (!numbers || numbers->empty() || numbers->size() % 3 != 0) return true;
  for (std::size_t line = 0; line < numbers->size(); line += 3) {
    const unsigned long first_outside = (*numbers)[line + 1];
    const unsigned long count = (*numbers)[line + 2];
    // Ranges are unsigned: only one that starts at the outside 0 holds it.
    if (first_outside == 0 && count > 0) return true;
  }
  return false;
}

// Without /proc the answer is "no", and a root whose setgroups is refused
// then fails closed. No other way to tell exists: a seccomp filter can
// answer any system call exactly as a namespace that locks its groups
// would (EPERM from setgroups, whatever else is asked), and only the
// kernel's file says which of the two it is.
bool supplementary_groups_locked() {
  const auto text = own_proc_file("/proc/self/setgroups");
  return text && std::string_view(*text).starts_with("deny");
}

}  // namespace tavik

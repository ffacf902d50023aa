// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/inherited_descriptors.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "os/own_proc.h"

namespace tavik {
namespace {

constexpr unsigned FIRST_INHERITED = 3;

// Whether `fd` is open, as the process itself sees it.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// For kernels before 5.9 and filters that refuse close_range (as older
// container profiles do for every call they do not know): the open
// descriptors as the kernel lists them. Their numbers are taken first and
// closed after, so that closing does not change the listing being read.
// The listing counts only where it is the process's own (os/own_proc.h),
// was read to its end, and lists every descriptor that the process can see
// it holds: the standard three (open since the start, cli/process_setup.h)
// and the listing's own. An empty folder laid over it, or a filter that
// refuses getdents64, would otherwise leave an inherited descriptor open.
bool close_listed_descriptors() {
  const OwnProcFolder folder;
  if (!folder.holds("fd")) return false;
  const int fd = ::openat(folder.descriptor(), "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    (void)::close(fd);
    return false;
  }
  std::vector<int> listed;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    int number = -1;
    const char* name = entry->d_name;
    const auto [end, error] = std::from_chars(name, name + std::strlen(name), number);
    if (error == std::errc() && *end == '\0') listed.push_back(number);  // not "." or ".."
  }
  const bool read_whole = errno == 0;
  const auto lists = [&listed](int number) { return std::find(listed.begin(), listed.end(), number) != listed.end(); };
  bool complete = read_whole && lists(fd);
  for (int standard = 0; standard < static_cast<int>(FIRST_INHERITED); ++standard) {
    complete = complete && (lists(standard) || !is_open(standard));
  }
  (void)::closedir(listing);
  if (!complete) return false;
  // close gives up the number even where it reports an error.
  for (const int number : listed) {
    if (number >= static_cast<int>(FIRST_INHERITED) && number != fd) (void)::close(number);
  }
  return true;
}

}  // namespace

std::expected<void, ErrorChain> close_inherited_descriptors() {
  if (::close_range(FIRST_INHERITED, ~0U, 0) == 0) return {};
  const int error = errno;
  if (close_listed_descriptors()) return {};
  return std::unexpected(ErrorChain::with_cause("Unable to close inherited descriptors", error));
}

}  // namespace tavik

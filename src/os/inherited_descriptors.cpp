// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/inherited_descriptors.h"

#include <dirent.h>
#include <errno.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <vector>

namespace tavik {
namespace {

constexpr unsigned FIRST_INHERITED = 3;

// For kernels before 5.9 and filters that refuse close_range (as older
// container profiles do for every call they do not know): the open
// descriptors as the kernel lists them. Their numbers are taken first and
// closed after, so that closing does not change the listing being read.
bool close_listed_descriptors() {
  DIR* listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return false;
  const int own = ::dirfd(listing);
  std::vector<int> inherited;
  while (const dirent* entry = ::readdir(listing)) {
    int fd = -1;
    const char* name = entry->d_name;
    const auto [end, error] = std::from_chars(name, name + std::strlen(name), fd);
    if (error != std::errc() || *end != '\0') continue;  // "." and ".."
    if (fd >= static_cast<int>(FIRST_INHERITED) && fd != own) inherited.push_back(fd);
  }
  (void)::closedir(listing);
  // close gives up the number even where it reports an error.
  for (const int fd : inherited) (void)::close(fd);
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

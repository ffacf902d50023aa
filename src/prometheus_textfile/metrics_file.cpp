// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "metrics_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

#include "os/write_all.h"

namespace tavik {
namespace {

// Names tried before giving up on a folder where every name is taken.
constexpr int MOST_NAME_TRIES = 16;

// Builds the name from 8 random bytes, each written as two lower-case hex digits with the high
// half first, so 0x3A becomes "3a"; the 16 digits follow the fixed prefix.
std::string temporary_name() {
  std::array<unsigned char, 8> random{};
  std::size_t filled = 0;
  while (filled < random.size()) {
    // getrandom may return fewer bytes than asked or be interrupted, so the loop asks again for
    // what is still missing.
    const ssize_t count = ::getrandom(random.data() + filled, random.size() - filled, 0);
    if (count > 0) filled += static_cast<std::size_t>(count);
    else if (errno != EINTR) break;
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string name = ".tavik-serial.prom.";
  for (const unsigned char byte : random) {
    name += HEX[byte >> 4U];
    name += HEX[byte & 0x0FU];
  }
  return name;
}

// A new file of its own: O_EXCL never opens what another made, and
// O_NOFOLLOW never follows a link left under that name.
std::expected<int, ErrorChain> create_temporary(int directory, std::string& name) {
  // Each try takes a fresh name, and only EEXIST leads to another try; after MOST_NAME_TRIES taken
  // names the error still reports EEXIST. `name` keeps the name of the file that was made, which
  // the caller needs to rename or remove it.
  for (int tries = 0; tries < MOST_NAME_TRIES; ++tries) {
    name = temporary_name();
    const int fd =
        ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return std::unexpected(ErrorChain::with_cause("cannot make a temporary file", errno));
  }
  return std::unexpected(ErrorChain::with_cause("cannot make a temporary file", EEXIST));
}

// The file was made 0600, so the group can read it only after the whole text is in and ownership
// has been handed over. fsync comes last, so the data is on the disk before the rename makes it
// visible.
std::expected<void, ErrorChain> fill(int fd, gid_t group, std::string_view text) {
  if (const int error = write_all(fd, text); error != 0) {
    return std::unexpected(ErrorChain::with_cause("cannot write the metrics", error));
  }
  if (::fchown(fd, 0, group) != 0) return std::unexpected(ErrorChain::with_cause("cannot hand it to the group", errno));
  if (::fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP) != 0) {
    return std::unexpected(ErrorChain::with_cause("cannot set its mode", errno));
  }
  if (::fsync(fd) != 0) return std::unexpected(ErrorChain::with_cause("cannot flush the metrics", errno));
  return {};
}

}  // namespace

std::expected<void, ErrorChain> replace_metrics_file(int directory, gid_t group, std::string_view text) {
  std::string name;
  auto fd = create_temporary(directory, name);
  if (!fd) return std::unexpected(fd.error());
  auto filled = fill(*fd, group, text);
  // The descriptor is closed even when filling failed. A failed close becomes the error only when
  // nothing failed before it, so the first error is the one reported.
  if (::close(*fd) != 0 && filled) filled = std::unexpected(ErrorChain::with_cause("cannot write the metrics", errno));
  if (filled && ::renameat(directory, name.c_str(), directory, std::string(METRICS_FILE_NAME).c_str()) != 0) {
    filled = std::unexpected(ErrorChain::with_cause("cannot rename it into place", errno));
  }
  // Any failure after the temporary file was made removes it, so no half-written or unrenamed file
  // stays behind.
  if (!filled) (void)::unlinkat(directory, name.c_str(), 0);
  return filled;
}

// The result is ignored, so removing a file that is not there is no error.
void remove_metrics_file(int directory) {
  (void)::unlinkat(directory, std::string(METRICS_FILE_NAME).c_str(), 0);
}

}  // namespace tavik

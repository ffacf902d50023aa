// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/table_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "log/log.h"

namespace tavik {
namespace {

// Capacity for a file whose reported size says nothing: sysfs and procfs
// files report 0 (or 4096) whatever they hold.
constexpr std::size_t UNKNOWN_SIZE_CAPACITY = 4096;

// O_NONBLOCK so that a FIFO placed at the path cannot hold the open until a
// writer comes; it is refused right after. For regular files, the only
// kind read, the flag changes nothing.
int open_for_reading(const char* path) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The kernel publishes the firmware tables as regular files. Anything else
// at their paths is refused before the first read, each with the error
// whose text says best why:
// - a directory: EISDIR, "Is a directory", the very error a read of it
//   would give;
// - a FIFO, a device: EINVAL, "Invalid argument", which is what read(2)
//   gives for a descriptor "attached to an object which is unsuitable for
//   reading" (a FIFO can block for ever, /dev/zero never ends). A device is
//   opened before it is refused, so its open has run whatever side effect
//   it has; only root could place one at these paths;
// - a socket never gets here: opening one fails with ENXIO, "No such device
//   or address";
// - a file that says it is longer than `longest`: EFBIG, "File too large".
// The reported size alone is not trusted (sysfs reports 0 or 4096 for some
// files, and a file may grow while it is read): the read itself stops at
// the bound too. Returns the size reported, or the errno of the refusal.
std::expected<std::size_t, int> regular_file_size(int fd, std::size_t longest) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::unexpected(errno);
  if (S_ISDIR(status.st_mode)) return std::unexpected(EISDIR);
  if (!S_ISREG(status.st_mode)) return std::unexpected(EINVAL);
  if (status.st_size < 0) return 0;
  if (static_cast<std::uint64_t>(status.st_size) > longest) return std::unexpected(EFBIG);
  return static_cast<std::size_t>(status.st_size);
}

// One byte more than the reported size, so that the read that finds the end
// of the file needs no further growth.
std::size_t first_capacity(std::size_t reported, std::size_t largest) {
  if (reported == 0) return std::min(UNKNOWN_SIZE_CAPACITY, largest);
  return std::min(reported + 1, largest);
}

// Twice the room, so that a file of unknown size costs few reads and copies,
// but never more than `largest` in all. False when the memory cannot be
// had, which the caller reports as a failed read rather than ending the
// process.
bool make_room(FileBytes& buffer, std::size_t largest) {
  if (!buffer.room().empty()) return true;
  const std::size_t capacity = buffer.capacity();
  return buffer.reserve(capacity > largest / 2 ? largest : capacity * 2);
}

// Reads until a read returns 0 bytes. Never asks for more than one byte
// past `longest`: that byte, when it comes, is enough to refuse the file
// (EFBIG), however long it really is or grows. Returns the bytes, or the
// errno of the read that failed (ENOMEM when the buffer could not grow).
std::expected<FileBytes, int> read_to_end(int fd, std::size_t reported, std::size_t longest) {
  const std::size_t largest = longest + 1;
  FileBytes buffer;
  if (!buffer.reserve(first_capacity(reported, largest))) return std::unexpected(ENOMEM);
  for (;;) {
    if (!make_room(buffer, largest)) return std::unexpected(ENOMEM);
    const std::span<std::uint8_t> room = buffer.room();
    const ssize_t got = ::read(fd, room.data(), room.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (got == 0) break;
    buffer.add(static_cast<std::size_t>(got));
    if (buffer.size() > longest) return std::unexpected(EFBIG);
  }
  return buffer;
}

std::expected<FileBytes, int> read_regular_file(int fd, std::size_t longest) {
  const auto reported = regular_file_size(fd, longest);
  if (!reported) return std::unexpected(reported.error());
  return read_to_end(fd, *reported, longest);
}

void log_bytes_read(std::size_t count, const char* path) {
  if (!log_enabled(LogLevel::Debug)) return;
  std::string message = "Read ";
  message += std::to_string(count);
  message += " bytes from ";
  message += path;
  log_message(LogLevel::Debug, message);
}

}  // namespace

std::expected<FileBytes, ErrorChain> read_table_file(const char* path, std::size_t longest) {
  const int fd = open_for_reading(path);
  if (fd < 0) return std::unexpected(ErrorChain::with_cause(std::string("Can't open ") + path, errno));

  auto bytes = read_regular_file(fd, longest);
  if (bytes) log_bytes_read(bytes->size(), path);
  // Nothing useful can be done about a failed close of a file opened only
  // for reading.
  (void)::close(fd);

  if (!bytes) return std::unexpected(ErrorChain::with_cause(std::string("Unable to read ") + path, bytes.error()));
  return std::move(*bytes);
}

}  // namespace tavik

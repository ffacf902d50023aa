// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/table_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <string>

#include "log/log.h"

namespace tavik {
namespace {

// Capacity for a file whose reported size says nothing: sysfs and procfs
// files report 0 (or 4096) whatever they hold.
constexpr std::size_t UNKNOWN_SIZE_CAPACITY = 4096;
// The reported size is only a hint: a file that claims more than this does
// not get it reserved up front, and grows as its bytes actually arrive.
constexpr std::size_t LARGEST_FIRST_CAPACITY = std::size_t{16} << 20;

int open_for_reading(const char* path) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// One byte more than the reported size, so that the read that finds the end
// of the file needs no further growth.
std::size_t first_capacity(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || status.st_size <= 0) return UNKNOWN_SIZE_CAPACITY;
  const auto reported = static_cast<std::uint64_t>(status.st_size);
  if (reported >= LARGEST_FIRST_CAPACITY) return LARGEST_FIRST_CAPACITY;
  return static_cast<std::size_t>(reported) + 1;
}

// Twice the room, so that a file of unknown size costs few reads and copies.
// False when the memory cannot be had, which the caller reports as a failed
// read rather than ending the process.
bool make_room(FileBytes& buffer) {
  if (!buffer.room().empty()) return true;
  constexpr std::size_t LARGEST = std::numeric_limits<std::size_t>::max();
  const std::size_t capacity = buffer.capacity();
  return buffer.reserve(capacity > LARGEST / 2 ? LARGEST : capacity * 2);
}

// Reads until a read returns 0 bytes. Returns the bytes, or the errno of
// the read that failed (ENOMEM when the buffer could not grow).
std::expected<FileBytes, int> read_to_end(int fd) {
  FileBytes buffer;
  if (!buffer.reserve(first_capacity(fd))) return std::unexpected(ENOMEM);
  for (;;) {
    if (!make_room(buffer)) return std::unexpected(ENOMEM);
    const std::span<std::uint8_t> room = buffer.room();
    const ssize_t got = ::read(fd, room.data(), room.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (got == 0) break;
    buffer.add(static_cast<std::size_t>(got));
  }
  return buffer;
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

std::expected<FileBytes, ErrorChain> read_table_file(const char* path) {
  const int fd = open_for_reading(path);
  if (fd < 0) return std::unexpected(ErrorChain::with_cause(std::string("Can't open ") + path, errno));

  auto bytes = read_to_end(fd);
  if (bytes) log_bytes_read(bytes->size(), path);
  // Nothing useful can be done about a failed close of a file opened only
  // for reading.
  (void)::close(fd);

  if (!bytes) return std::unexpected(ErrorChain::with_cause(std::string("Unable to read ") + path, bytes.error()));
  return std::move(*bytes);
}

}  // namespace tavik

#include "smbios/table_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

#include "log/log.h"

namespace tavik {
namespace {

using Bytes = std::vector<std::uint8_t>;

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

// Gives `buffer` room beyond `filled`; false when memory runs out, which
// the caller reports as a failed read rather than ending the process.
bool make_room(Bytes& buffer, std::size_t filled) {
  if (filled < buffer.size()) return true;
  try {
    buffer.resize(buffer.size() * 2);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Reads until a read returns 0 bytes. Returns the bytes, or the errno of
// the read that failed.
std::expected<Bytes, int> read_to_end(int fd) {
  Bytes buffer(first_capacity(fd));
  std::size_t filled = 0;
  for (;;) {
    if (!make_room(buffer, filled)) return std::unexpected(ENOMEM);
    const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  buffer.resize(filled);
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

std::expected<std::vector<std::uint8_t>, ErrorChain> read_table_file(const char* path) {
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

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// write-sample-tables: writes the made-up machine of sample-table-demo as
// the two firmware files, for checks that must hand the tables to
// something that is not the sandbox, such as a container engine.
//
//   write-sample-tables FOLDER
//
// Creates FOLDER/smbios_entry_point and FOLDER/DMI (mode 0644; the caller
// gives them the owner and mode it needs). FOLDER must exist and hold
// neither file. Exit status 0 on success, 1 when a file cannot be written,
// 2 on a usage error.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "smbios_builder.h"

namespace {

bool write_file(const std::string& path, const tavik::fixtures::Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "write-sample-tables: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) {
      std::fprintf(stderr, "write-sample-tables: %s: %s\n", path.c_str(), std::strerror(errno));
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(result);
  }
  return ::close(fd) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write-sample-tables FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const tavik::fixtures::Firmware firmware = tavik::fixtures::sample_firmware();
  const bool written = write_file(folder + "/smbios_entry_point", firmware.entry_point) &&
                       write_file(folder + "/DMI", firmware.table);
  return written ? 0 : 1;
}

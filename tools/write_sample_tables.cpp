// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// write-sample-tables: writes the made-up machine of sample-table-demo as
// the two firmware files, for checks that must hand the tables to
// something that is not the sandbox, such as a package or a container
// engine; and its structures one per file, for an emulator that builds
// the firmware's tables from such files (QEMU's -smbios file=).
//
//   write-sample-tables FOLDER
//
// Creates FOLDER/smbios_entry_point and FOLDER/DMI, and in
// FOLDER/structures/ the files baseboard, system and chassis, and
// baseboard-unreadable-serial: the base board with a Serial Number that
// names a string it lacks (all mode 0644; the caller gives them the owner
// and mode it needs). FOLDER must exist and hold none of them. Exit status
// 0 on success, 1 when a file cannot be written, 2 on a usage error.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
  const std::vector<tavik::fixtures::Structure> structures = tavik::fixtures::sample_structures();
  // Its string set holds four strings; string 5 is none of them.
  tavik::fixtures::Structure unreadable_board = structures[0];
  unreadable_board.set(0x07, 5);
  const std::string structures_folder = folder + "/structures";
  if (::mkdir(structures_folder.c_str(), 0755) != 0) {
    std::fprintf(stderr, "write-sample-tables: %s: %s\n", structures_folder.c_str(), std::strerror(errno));
    return 1;
  }
  const bool written = write_file(folder + "/smbios_entry_point", firmware.entry_point) &&
                       write_file(folder + "/DMI", firmware.table) &&
                       write_file(structures_folder + "/baseboard", structures[0].bytes()) &&
                       write_file(structures_folder + "/system", structures[1].bytes()) &&
                       write_file(structures_folder + "/chassis", structures[2].bytes()) &&
                       write_file(structures_folder + "/baseboard-unreadable-serial", unreadable_board.bytes());
  return written ? 0 : 1;
}

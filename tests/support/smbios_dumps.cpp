// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios_dumps.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifndef TAVIK_SMBIOS_DUMPS_DIR
// Empty when the build names no folder; dumps_unavailable_reason then gives a reason to skip.
#define TAVIK_SMBIOS_DUMPS_DIR ""
#endif

namespace tavik::fixtures {

// Reads in 64 KiB chunks until read returns 0 and retries the same read after EINTR. errno is
// saved before close, so the message names the read's error rather than close's.
std::expected<Bytes, std::string> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected("cannot open " + path + ": " + strerror(errno));
  Bytes bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const int error_number = errno;
      ::close(fd);
      return std::unexpected("cannot read " + path + ": " + strerror(error_number));
    }
    if (count == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
  ::close(fd);
  return bytes;
}

namespace {


}  // namespace

std::string smbios_dumps_dir() { return TAVIK_SMBIOS_DUMPS_DIR; }

// A function-local static, computed once on the first call, so a folder that appears later in the
// same test process is not noticed.
const std::optional<std::string>& dumps_unavailable_reason() {
  static const std::optional<std::string> reason = []() -> std::optional<std::string> {
    const std::string dir = smbios_dumps_dir();
    if (dir.empty()) return "built without TAVIK_SMBIOS_DUMPS_DIR";
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) {
      return "no SMBIOS dumps folder at " + dir + " (it lives beside the repository, in shared/)";
    }
    return std::nullopt;
  }();
  return reason;
}

// The DMI file is read only when the entry point was read; otherwise `table` carries the entry
// point's error. One check therefore reports whichever read failed, prefixed with the case name.
std::expected<Firmware, std::string> load_dump(std::string_view case_name) {
  if (const auto& reason = dumps_unavailable_reason()) return std::unexpected(*reason);
  const std::string folder = smbios_dumps_dir().append("/").append(case_name);
  auto entry_point = read_whole_file(folder + "/smbios_entry_point");
  auto table = entry_point ? read_whole_file(folder + "/DMI") : std::unexpected(entry_point.error());
  if (!table) return std::unexpected(std::string("SMBIOS dump ").append(case_name).append(": ").append(table.error()));
  return Firmware{std::move(*entry_point), std::move(*table)};
}

// Only subfolders count as cases. Sorting gives a stable order whatever order the directory lists
// them in.
std::vector<std::string> dump_case_names() {
  std::vector<std::string> names;
  if (dumps_unavailable_reason()) return names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(smbios_dumps_dir(), error)) {
    if (entry.is_directory(error)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tavik::fixtures

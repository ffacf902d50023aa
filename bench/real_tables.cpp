// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "real_tables.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace tavik::bench {
namespace {

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

std::optional<RealTable> load_capture(const std::filesystem::path& folder) {
  const auto entry_point_bytes = read_file(folder / "smbios_entry_point");
  auto table = read_file(folder / "DMI");
  if (!entry_point_bytes || !table) return std::nullopt;
  auto entry_point = locate_entry_point(*entry_point_bytes);
  if (!entry_point) return std::nullopt;
  return RealTable{folder.filename().string(), std::move(*entry_point), std::move(*table)};
}

}  // namespace

std::vector<RealTable> load_real_tables(const std::string& dumps_dir) {
  std::vector<RealTable> tables;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dumps_dir, error)) {
    if (!entry.is_directory()) continue;
    if (auto table = load_capture(entry.path())) tables.push_back(std::move(*table));
  }
  std::sort(tables.begin(), tables.end(), [](const RealTable& a, const RealTable& b) { return a.name < b.name; });
  return tables;
}

}  // namespace tavik::bench

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The fuzz targets' property checks, run in every test build on the inputs
// that matter most: the real machines' tables, and every input a fuzzing
// run once found and that was kept in fuzz/regressions/ after its fix.

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "entry_point_properties.h"
#include "smbios_dumps.h"
#include "table_properties.h"

namespace tavik::fixtures {
namespace {

namespace fs = std::filesystem;

Bytes read_kept_input(const fs::path& path) {
  auto bytes = read_whole_file(path);
  EXPECT_TRUE(bytes) << bytes.error();
  return bytes.value_or(Bytes{});
}

// The kept inputs of one fuzz target, sorted by name.
std::vector<fs::path> kept_inputs(const std::string& target) {
  std::vector<fs::path> paths;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(TAVIK_SOURCE_DIR) / "fuzz/regressions" / target, error)) {
    // Each input has its licence in a sidecar file (raw bytes have no room
    // for a comment); the sidecar is not an input.
    if (entry.is_regular_file() && entry.path().extension() != ".license") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(FuzzProperties, HoldOnEveryRealMachine) {
  if (const auto& reason = dumps_unavailable_reason()) GTEST_SKIP() << *reason;
  const auto names = dump_case_names();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const auto dump = load_dump(name);
    ASSERT_TRUE(dump) << dump.error();
    EXPECT_EQ(check_entry_point_properties(dump->entry_point), std::nullopt) << name;
    EXPECT_EQ(check_table_properties(join_firmware_input(dump->entry_point, dump->table)), std::nullopt) << name;
  }
}

TEST(FuzzProperties, KeptFindingsStillHold) {
  const auto entry_point_inputs = kept_inputs("fuzz_entry_point");
  const auto table_inputs = kept_inputs("fuzz_table");
  // An empty folder would let this test pass with nothing replayed.
  ASSERT_FALSE(entry_point_inputs.empty()) << "no inputs kept in fuzz/regressions/fuzz_entry_point/";
  ASSERT_FALSE(table_inputs.empty()) << "no inputs kept in fuzz/regressions/fuzz_table/";
  for (const auto& path : entry_point_inputs) {
    EXPECT_EQ(check_entry_point_properties(read_kept_input(path)), std::nullopt) << path;
  }
  for (const auto& path : table_inputs) {
    EXPECT_EQ(check_table_properties(read_kept_input(path)), std::nullopt) << path;
  }
}

}  // namespace
}  // namespace tavik::fixtures

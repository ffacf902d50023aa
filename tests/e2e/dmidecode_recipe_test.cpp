// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// docs/troubleshooting.md tells an administrator how to check the tool's
// serial number and UUID with dmidecode before sending them. Here its two
// shell recipes, read from the document itself, run on every real table:
// dmidecode and the tool both read the table at the real paths inside the
// sandbox, as on the machine, and the recipe's answer must be the tool's
// wherever the document does not say that dmidecode shows the bytes
// differently.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dumps_index.h"
#include "sandbox_fixture.h"
#include "text_lines.h"

namespace tavik::fixtures {
namespace {

constexpr char DMIDECODE[] = "/usr/sbin/dmidecode";
constexpr char GUIDE[] = "docs/troubleshooting.md";

// The first ```sh block after the heading `heading` of the guide.
std::string shell_block_after(const std::string& text, std::string_view heading) {
  const std::size_t at = text.find("\n" + std::string(heading) + "\n");
  if (at == std::string::npos) return "";
  const std::size_t open = text.find("\n```sh\n", at);
  if (open == std::string::npos) return "";
  const std::size_t body = open + 7;
  const std::size_t close = text.find("\n```\n", body);
  return close == std::string::npos ? "" : text.substr(body, close + 1 - body);
}

// Runs `script` with bash in the sandbox on the named case's tables, with
// the built tool and dmidecode on the PATH. The machine's administrator
// runs the recipe through sudo; the sandbox is root already.
RunResult run_recipe(const std::string& case_name, const std::string& script) {
  std::string tool_folder = TAVIK_BINARY;
  tool_folder.erase(tool_folder.rfind('/'));
  return Sandbox()
      .with_dump(case_name)
      .with_program("/bin/bash")
      .with_environment({"PATH=" + tool_folder + ":/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C"})
      .run({"bash", "-c", "sudo() { \"$@\"; }\n" + script});
}

// The "SMBIOS 2.7 present." line of dmidecode as (major, minor), after
// checking that dmidecode read the tables from the sandbox's files: where
// it cannot, it would look for the tables in the machine's memory instead.
std::optional<std::pair<int, int>> dmidecode_version(const std::string& case_name) {
  const RunResult run = Sandbox().with_dump(case_name).with_program(DMIDECODE).run({"dmidecode", "-t", "1"});
  EXPECT_NE(run.out.find("Getting SMBIOS data from sysfs."), std::string::npos) << case_name << run;
  for (const std::string& line : lines_of(run.out)) {
    int major = 0;
    int minor = 0;
    if (std::sscanf(line.c_str(), "SMBIOS %d.%d", &major, &minor) == 2) return std::pair{major, minor};
  }
  ADD_FAILURE() << case_name << ": no version line" << run;
  return std::nullopt;
}

// Whether the guide says dmidecode shows these serial bytes differently
// from the bytes themselves: an empty string, or control characters.
bool shown_differently(const std::string& serial) {
  return serial.empty() ||
         std::ranges::any_of(serial, [](unsigned char byte) { return byte < 0x20 || byte == 0x7F; });
}

class DmidecodeRecipe : public RealDumpTest {
 protected:
  void SetUp() override {
    RealDumpTest::SetUp();
    if (IsSkipped()) return;
    if (tool_emulator()) GTEST_SKIP() << "the recipe runs the tool by name, which an emulated build cannot";
    if (::access(DMIDECODE, X_OK) != 0) GTEST_SKIP() << DMIDECODE << " is not installed";
    const auto guide = read_whole_file(std::string(TAVIK_SOURCE_DIR) + "/" + GUIDE);
    ASSERT_TRUE(guide.has_value()) << guide.error();
    guide_.assign(guide->begin(), guide->end());
  }

  std::string guide_;
};

TEST_F(DmidecodeRecipe, RecomputesTheToolsSerialNumber) {
  const std::string recipe = shell_block_after(guide_, "### The serial number");
  ASSERT_FALSE(recipe.empty()) << "no recipe under \"### The serial number\" in " << GUIDE;
  auto rows = read_index_results(smbios_dumps_dir() + "/INDEX.md");
  ASSERT_TRUE(rows) << rows.error();

  int compared = 0;
  for (const std::string& name : dump_case_names()) {
    SCOPED_TRACE(name);
    const auto row = rows->find(name);
    ASSERT_NE(row, rows->end()) << "not in the INDEX";
    // Without the three strings the tool has no serial to compare.
    if (!row->second.identity_strings) continue;
    const auto& strings = *row->second.identity_strings;
    if (std::ranges::any_of(strings, shown_differently) || row->second.walk_stopped_by) continue;

    const RunResult run = run_recipe(name, recipe);
    ASSERT_EQ(run.problem, "") << run;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 2u) << run;
    EXPECT_EQ(lines[0], lines[1]) << "the recipe's digest, then the tool's" << run;
    EXPECT_EQ(run.status, 0) << run;
    ++compared;
  }
  // Most real machines fill all three serials with printable text.
  EXPECT_GT(compared, 50) << "too few cases compared";
}

TEST_F(DmidecodeRecipe, ShowsTheToolsUuidAsDmidecodeWritesIt) {
  const std::string recipe = shell_block_after(guide_, "### The UUID");
  ASSERT_FALSE(recipe.empty()) << "no recipe under \"### The UUID\" in " << GUIDE;

  int compared = 0;
  for (const std::string& name : dump_case_names()) {
    SCOPED_TRACE(name);
    const RunResult run = run_recipe(name, recipe);
    ASSERT_EQ(run.problem, "") << run;
    const std::vector<std::string> lines = lines_of(run.out);
    // Tables without exactly one UUID give the tool nothing to compare.
    if (run.err.find("Error: DMI contains") != std::string::npos) continue;
    ASSERT_EQ(lines.size(), 3u) << "stored order, swapped, dmidecode's" << run;
    const std::string& stored = lines[0];
    const std::string& swapped = lines[1];
    const std::string& dmidecode = lines[2];
    if (stored == "00000000-0000-0000-0000-000000000000") {
      EXPECT_EQ(dmidecode, "Not Settable") << run;
    } else if (stored == "ffffffff-ffff-ffff-ffff-ffffffffffff") {
      EXPECT_EQ(dmidecode, "Not Present") << run;
    } else {
      const auto version = dmidecode_version(name);
      ASSERT_TRUE(version);
      const bool swaps = *version >= std::pair{2, 6};
      EXPECT_EQ(dmidecode, swaps ? swapped : stored)
          << "SMBIOS " << version->first << "." << version->second << run;
    }
    ++compared;
  }
  EXPECT_GT(compared, 100) << "too few cases compared";
}

}  // namespace
}  // namespace tavik::fixtures

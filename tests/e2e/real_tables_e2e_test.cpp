// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// Every real machine in the dumps folder, through the real binary: the
// default mode, -u and -r print what the folder's INDEX.md implies. The
// digest is taken here by md5sum from the INDEX's raw Serial Number bytes,
// so neither the tool's MD5 nor the INDEX's own digest column is trusted;
// the UUID is the INDEX's stored-order text of the 16 stored bytes.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dumps_index.h"
#include "md5sum.h"
#include "online_cpus.h"
#include "sandbox_fixture.h"

namespace tavik::fixtures {
namespace {

constexpr char ERROR_PREFIX[] = "Error: ";
constexpr std::size_t HEX_DIGITS = 32;

bool is_upper_hex(const std::string& text) {
  return text.size() == HEX_DIGITS && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// What one case must print, worked out from its INDEX row.
struct Expected {
  std::optional<std::string> serial;  // none when the identity is incomplete
  std::string serial_failure;         // "Error: ..." when it is
  std::string identity_log;           // the Error line of the identity walk, or ""
  std::optional<std::string> uuid;    // none when the UUID rule fails
  std::string uuid_failure;           // the message when it does
};

// `digest` is md5sum's for the row's identity strings, when it has them.
Expected expected_for(const std::string& name, const IndexResults& row, const std::optional<std::string>& digest) {
  Expected expected;
  if (row.identity_strings) {
    expected.serial = digest;
    // A check of the INDEX itself: its digest column agrees with md5sum.
    EXPECT_EQ(row.serial_mode, digest.value_or("")) << name << ": the INDEX's digest differs from md5sum's";
  } else {
    EXPECT_TRUE(row.serial_mode.starts_with(ERROR_PREFIX)) << name << ": " << row.serial_mode;
    expected.serial_failure = row.serial_mode;
  }
  if (row.walk_stopped_by) {
    expected.identity_log = "[ERROR][tavik_serial] DMI structures reading error: " + *row.walk_stopped_by + "\n";
  }
  if (is_upper_hex(row.uuid_mode)) {
    expected.uuid = row.uuid_mode;
  } else {
    expected.uuid_failure = row.uuid_mode;
  }
  return expected;
}

std::string joined_identity(const IndexResults& row) {
  const auto& [baseboard, system, chassis] = *row.identity_strings;
  return baseboard + system + chassis;
}

class RealTables : public RealDumpTest {
 protected:
  void SetUp() override {
    RealDumpTest::SetUp();
    if (IsSkipped()) return;
    const std::string index_path = smbios_dumps_dir() + "/INDEX.md";
    auto rows = read_index_results(index_path);
    ASSERT_TRUE(rows) << rows.error();
    const std::vector<std::string> names = dump_case_names();
    ASSERT_FALSE(names.empty()) << "no cases in " << smbios_dumps_dir();

    std::vector<const IndexResults*> case_rows;
    std::vector<std::string> identities;  // one per case that has its strings
    for (const std::string& name : names) {
      const auto row = rows->find(name);
      ASSERT_NE(row, rows->end()) << name << " has no row in " << index_path;
      case_rows.push_back(&row->second);
      if (row->second.identity_strings) identities.push_back(joined_identity(row->second));
    }
    ASSERT_EQ(rows->size(), names.size()) << index_path << " lists cases that have no folder";
    const auto digests = md5sum_upper_hex(identities);
    ASSERT_TRUE(digests) << digests.error();

    auto next_digest = digests->begin();
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::optional<std::string> digest;
      if (case_rows[i]->identity_strings) digest = *next_digest++;
      cases_.emplace(names[i], expected_for(names[i], *case_rows[i], digest));
    }
  }

  static RunResult run_case(const std::string& name, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"tavik-serial"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Sandbox().with_dump(name).run(argv);
  }

  std::map<std::string, Expected> cases_;
};

TEST_F(RealTables, SerialModeOnEveryCase) {
  for (const auto& [name, expected] : cases_) {
    SCOPED_TRACE(name);
    const auto run = run_case(name, {});
    ASSERT_EQ(run.problem, "") << run;
    if (expected.serial) {
      EXPECT_EQ(run.out, *expected.serial + "\n") << run;
      EXPECT_EQ(run.err, expected.identity_log) << run;
      EXPECT_EQ(run.status, 0) << run;
    } else {
      EXPECT_EQ(run.out, "") << run;
      EXPECT_EQ(run.err, expected.identity_log + expected.serial_failure + "\n") << run;
      EXPECT_EQ(run.status, 1) << run;
    }
  }
}

TEST_F(RealTables, UuidModeOnEveryCase) {
  for (const auto& [name, expected] : cases_) {
    SCOPED_TRACE(name);
    const auto run = run_case(name, {"-u"});
    ASSERT_EQ(run.problem, "") << run;
    if (expected.uuid) {
      EXPECT_EQ(run.out, *expected.uuid + "\n") << run;
      EXPECT_EQ(run.err, "") << run;
      EXPECT_EQ(run.status, 0) << run;
    } else {
      EXPECT_EQ(run.out, "") << run;
      EXPECT_EQ(run.err, ERROR_PREFIX + expected.uuid_failure + "\n") << run;
      EXPECT_EQ(run.status, 1) << run;
    }
  }
}

TEST_F(RealTables, ReportOnEveryCase) {
  const auto online = online_cpus_from_sysfs();
  if (!online) GTEST_SKIP() << "/sys/devices/system/cpu/online cannot be read here";
  for (const auto& [name, expected] : cases_) {
    SCOPED_TRACE(name);
    const auto run = run_case(name, {"-r"});
    ASSERT_EQ(run.problem, "") << run;
    // An incomplete identity gives an empty hid; its log line stays.
    const std::string hid_line = "hid = \"" + expected.serial.value_or("") + "\"\n";
    if (expected.uuid) {
      EXPECT_EQ(run.out, expected_vendor_report(expected.serial.value_or(""), *expected.uuid)) << run;
      EXPECT_EQ(run.err, expected.identity_log) << run;
      EXPECT_EQ(run.status, 0) << run;
    } else {
      EXPECT_EQ(run.out, hid_line) << run;
      EXPECT_EQ(run.err, expected.identity_log + ERROR_PREFIX + expected.uuid_failure + "\n") << run;
      EXPECT_EQ(run.status, 1) << run;
    }
  }
}

}  // namespace
}  // namespace tavik::fixtures

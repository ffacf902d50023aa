// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include <gtest/gtest.h>

#include <vector>

#include "captured_stderr.h"
#include "fixture_machine.h"
#include "identity/hardware_identity.h"
#include "log/log.h"
#include "smbios_builder.h"

namespace tavik {
namespace {

using fixtures::baseboard_info;
using fixtures::bios_with_bad_vendor;
using fixtures::chassis_info;
using fixtures::end_of_table;
using fixtures::fixture_machine;
using fixtures::other_structure;
using fixtures::SAMPLE_UUID;
using fixtures::Structure;
using fixtures::system_info;
using fixtures::table;

std::string failure_of(const std::expected<HardwareIdentity, ErrorChain>& result) {
  return result ? std::string("(identity)") : result.error().message();
}

// The log is process-wide and can be installed once per process. Each test
// runs in a process of its own under ctest; when the whole binary runs in one
// process, a log installed earlier without Debug makes these tests skip.
class HardwareIdentityLog : public ::testing::Test {
 protected:
  void SetUp() override {
    const bool installed_here = install_log(true).has_value();
    if (log_enabled(LogLevel::Debug)) return;
    ASSERT_FALSE(installed_here) << "a log installed for -v does not admit Debug";
    GTEST_SKIP() << "the log was installed earlier in this process without Debug";
  }
};

TEST_F(HardwareIdentityLog, ExtractedLinesFollowTheTable) {
  const auto machine =
      fixture_machine(3, 2,
                      table({system_info("S-1", SAMPLE_UUID), baseboard_info("B-1"), other_structure(4, 0x20),
                             system_info("S-2", SAMPLE_UUID, 0x11), chassis_info("C-1"), end_of_table()}));
  fixtures::CapturedStderr captured;
  ASSERT_TRUE(extract_hardware_identity(machine.entry_point, machine.table));
  EXPECT_EQ(captured.text(),
            "[DEBUG][tavik_serial] Extracted system information\n"
            "[DEBUG][tavik_serial] Extracted baseboard information\n"
            "[DEBUG][tavik_serial] Extracted system information\n"
            "[DEBUG][tavik_serial] Extracted enclosure information\n");
}

TEST_F(HardwareIdentityLog, MalformedStructureIsLoggedOnceAndEndsTheWalk) {
  const auto machine = fixture_machine(
      3, 2,
      table({baseboard_info("B"), bios_with_bad_vendor(), system_info("S", SAMPLE_UUID), bios_with_bad_vendor(),
             chassis_info("C"), end_of_table()}));
  fixtures::CapturedStderr captured;
  const auto identity = extract_hardware_identity(machine.entry_point, machine.table);
  EXPECT_EQ(failure_of(identity), "DMI: missing system");
  // Nothing behind the first malformed structure is looked at: one error
  // line, and no line for the system structure behind it.
  EXPECT_EQ(captured.text(),
            "[DEBUG][tavik_serial] Extracted baseboard information\n"
            "[ERROR][tavik_serial] DMI structures reading error: Structure Bios with handle 16 has invalid string "
            "index 3\n");
}

}  // namespace
}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_machine.h"
#include "forked_child.h"
#include "identity/hardware_identity.h"
#include "log/log.h"
#include "log_only_in_children.h"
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

// The log is process-wide and installed once per process, so each
// extraction runs in a forked child that installs it at Debug, as -v does
// (log_only_in_children.h). The child's status says whether the outcome was
// `expected` ("(identity)" for success, else the failure's message).
fixtures::ChildRun extract_in_child_with_debug_log(const fixtures::FixtureMachine& machine, const std::string& expected) {
  return fixtures::run_in_child([&] {
    if (!install_log(true) || !log_enabled(LogLevel::Debug)) return 100;
    return failure_of(extract_hardware_identity(machine.entry_point, machine.table)) == expected ? 0 : 1;
  });
}

using HardwareIdentityLog = fixtures::LogOnlyInChildren;

TEST_F(HardwareIdentityLog, ExtractedLinesFollowTheTable) {
  const auto machine =
      fixture_machine(3, 2,
                      table({system_info("S-1", SAMPLE_UUID), baseboard_info("B-1"), other_structure(4, 0x20),
                             system_info("S-2", SAMPLE_UUID, 0x11), chassis_info("C-1"), end_of_table()}));
  const auto run = extract_in_child_with_debug_log(machine, "(identity)");
  EXPECT_EQ(run.exit_status, 0) << "the identity is incomplete";
  EXPECT_EQ(run.standard_error(),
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
  const auto run = extract_in_child_with_debug_log(machine, "DMI: missing system");
  EXPECT_EQ(run.exit_status, 0) << "the failure is not \"DMI: missing system\"";
  // Nothing behind the first malformed structure is looked at: one error
  // line, and no line for the system structure behind it.
  EXPECT_EQ(run.standard_error(),
            "[DEBUG][tavik_serial] Extracted baseboard information\n"
            "[ERROR][tavik_serial] DMI structures reading error: Structure Bios with handle 16 has invalid string "
            "index 3\n");
}

}  // namespace
}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/mode_printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_machine.h"
#include "online_cpus.h"
#include "processor_count_override.h"
#include "smbios_builder.h"

namespace tavik {
namespace {

using fixtures::baseboard_info;
using fixtures::chassis_info;
using fixtures::chassis_without_sku;
using fixtures::end_of_table;
using fixtures::fixture_machine;
using fixtures::FixtureMachine;
using fixtures::SAMPLE_UUID;
using fixtures::system_info;
using fixtures::table;

// Keeps every hand-over separately, so a test sees which lines went out and
// that each went out on its own.
class CollectingOutput final : public LineOutput {
 public:
  // Each call is stored as its own entry, so lines handed over together would show up as one
  // entry.
  void write_lines(std::string_view lines) override { writes.emplace_back(lines); }
  std::vector<std::string> writes;
};

// MD5 of "BOARD-1" "SYSTEM-1" "CHASSIS-1", from md5sum.
constexpr const char* SAMPLE_HID_LINE = "hid = \"F0943DE14781E85F74128E43836211A7\"\n";
// The UUID line holds the same 32 hex digits as the UUID's text, in quotes.
constexpr const char* SAMPLE_UUID_LINE = "system_uuid = \"4C5A0211930E47B8A61D007C2FE95831\"\n";

// The expected PROC line is built from the fixture's online CPU line, so the tests do not depend
// on this machine's processor count.
std::string proc_line() { return "PROC = " + fixtures::online_cpus_line(); }

struct ReportRun {
  std::vector<std::string> writes;
  // An empty failure means write_vendor_report succeeded; writes keeps whatever was handed over
  // before any failure.
  std::string failure;  // empty on success
};

ReportRun report_for(const FixtureMachine& machine) {
  CollectingOutput output;
  const auto result = write_vendor_report(machine.entry_point, machine.table, output);
  return ReportRun{output.writes, result ? std::string() : result.error().message()};
}

TEST(VendorReport, ThreeLinesEachHandedOverOnItsOwn) {
  const auto run = report_for(fixture_machine(
      3, 2, table({baseboard_info("BOARD-1"), system_info("SYSTEM-1", SAMPLE_UUID), chassis_info("CHASSIS-1"),
                   end_of_table()})));
  EXPECT_EQ(run.failure, "");
  // The order is fixed: hid, then system_uuid, then PROC, each in a separate write.
  EXPECT_EQ(run.writes, (std::vector<std::string>{SAMPLE_HID_LINE, SAMPLE_UUID_LINE, proc_line()}));
}

TEST(VendorReport, IncompleteIdentityGivesEmptyHidAndTheReportGoesOn) {
  const struct {
    const char* name;
    FixtureMachine machine;
  } cases[] = {
      {"no base board",
       fixture_machine(3, 2, table({system_info("SYSTEM-1", SAMPLE_UUID), chassis_info("CHASSIS-1"), end_of_table()}))},
      // A structure error ends the identity walk before the chassis.
      {"chassis too short for its SKU, 2.7",
       fixture_machine(2, 7, table({baseboard_info("B"), system_info("S", SAMPLE_UUID), chassis_without_sku("C")}))},
  };
  // In each case the base board or chassis serial cannot be read, so the hid value is the empty
  // string. The report still writes the UUID and PROC lines and succeeds.
  for (const auto& c : cases) {
    const auto run = report_for(c.machine);
    EXPECT_EQ(run.failure, "") << c.name;
    EXPECT_EQ(run.writes, (std::vector<std::string>{"hid = \"\"\n", SAMPLE_UUID_LINE, proc_line()})) << c.name;
  }
}

// A UUID failure ends the report with its message after the hid line; no UUID or PROC line is
// written. In the 2.0 case the hid still comes from all three serials, while the system structure
// yields no UUID.
TEST(VendorReport, UuidFailureStopsAfterTheHidLine) {
  const struct {
    const char* name;
    FixtureMachine machine;
    std::vector<std::string> writes;
    const char* failure;
  } cases[] = {
      {"version 2.0 has no UUID",
       fixture_machine(2, 0,
                       table({baseboard_info("BOARD-1"), system_info("SYSTEM-1", SAMPLE_UUID), chassis_info("CHASSIS-1")})),
       {SAMPLE_HID_LINE}, "DMI contains no system-uuid"},
      {"End-of-Table alone", fixture_machine(3, 2, table({end_of_table()})), {"hid = \"\"\n"},
       "DMI contains no system-uuid"},
      {"two system structures",
       fixture_machine(3, 2, table({system_info("SYSTEM-1", SAMPLE_UUID), system_info("SYSTEM-2", SAMPLE_UUID, 0x11),
                                    end_of_table()})),
       {"hid = \"\"\n"}, "DMI contains multiple system-uuid's"},
  };
  for (const auto& c : cases) {
    const auto run = report_for(c.machine);
    EXPECT_EQ(run.failure, c.failure) << c.name;
    EXPECT_EQ(run.writes, c.writes) << c.name;
  }
}

TEST(VendorReport, CpuCountFailureStopsAfterTheUuidLine) {
  // The override makes the online processor count 0, so the PROC line cannot be built, and the
  // report fails after the hid and UUID lines.
  fixtures::ProcessorCountOverride no_processors(0);
  const auto run = report_for(fixture_machine(
      3, 2, table({baseboard_info("BOARD-1"), system_info("SYSTEM-1", SAMPLE_UUID), chassis_info("CHASSIS-1"),
                   end_of_table()})));
  EXPECT_EQ(run.failure, "Unable to get logical CPU count: the system reported 0 online processors");
  EXPECT_EQ(run.writes, (std::vector<std::string>{SAMPLE_HID_LINE, SAMPLE_UUID_LINE}));
}

}  // namespace
}  // namespace tavik

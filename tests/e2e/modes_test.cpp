// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The four modes through the real binary on fixture tables: the machine
// serial number checked against md5sum, the missing-structure failures, the
// system UUID and its failures, the CPU count under a narrowed affinity
// mask, the vendor report, and the modes checked against each other.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "md5sum.h"
#include "mode_cases.h"
#include "online_cpus.h"
#include "pinned_to_one_cpu.h"
#include "sandbox_fixture.h"

namespace tavik::testing {
namespace {

// MD5 of empty input (RFC 1321's first test vector).
constexpr char EMPTY_INPUT_DIGEST[] = "D41D8CD98F00B204E9800998ECF8427E";

std::string line(const std::string& text) { return text + "\n"; }

// Builds the log line the tool writes to standard error when its structure walk stops early; the
// tests put it before the final "Error: " line, the order in which the two reach standard error.
std::string structure_error_line(const std::string& text) {
  return "[ERROR][tavik_serial] DMI structures reading error: " + text + "\n";
}

// Computes the expected digest with md5sum rather than the tool's own MD5, so the two are checked
// against each other. If md5sum fails, EXPECT_TRUE records the failure, and the "(no digest)"
// fallback is not hex, so the caller's comparison fails too instead of dereferencing an empty
// result.
std::string md5sum_of(const std::string& bytes) {
  const auto digest = md5sum_upper_hex(bytes);
  EXPECT_TRUE(digest) << digest.error();
  return digest.value_or("(no digest)");
}

// Byte i is first + i * step, wrapped modulo 256 by the cast; with 9 and 7, as used below, the
// bytes run 9, 16, 23, 30 and so on, which gives a UUID unlike SAMPLE_UUID.
Uuid uuid_of_bytes(std::uint8_t first, std::uint8_t step) {
  Uuid uuid{};
  for (std::size_t i = 0; i < uuid.size(); ++i) uuid[i] = static_cast<std::uint8_t>(first + i * step);
  return uuid;
}


// Runs the tool with no arguments, the default mode that prints the serial digest.
class SerialMode : public SandboxTest {};

TEST_F(SerialMode, PrintsTheMd5OfBaseBoardSystemAndChassisSerialsJoined) {
  struct Case {
    const char* name;
    Firmware tables;
    std::string baseboard, system, chassis;  // as the digest must take them
  };
  // Each expected line is md5sum of base board + system + chassis serials, in that order, whatever
  // order the structures take in the table.
  const Case cases[] = {
      {"sample machine", sample_firmware(), "BOARD-1", "SYSTEM-1", "CHASSIS-1"},
      // The digest order is fixed, whatever the table order.
      {"chassis, system, base board",
       firmware(3, 2, table({chassis_info("C"), system_info("S", SAMPLE_UUID), baseboard_info("B"), end_of_table()})),
       "B", "S", "C"},
      {"last structure of each type wins",
       firmware(3, 2,
                table({baseboard_info("B-1"), system_info("S-1", SAMPLE_UUID), chassis_info("C-1"),
                       chassis_info("C-2", 0x13), system_info("S-2", SAMPLE_UUID, 0x11), baseboard_info("B-2", 0x12),
                       end_of_table()})),
       "B-2", "S-2", "C-2"},
      // Bytes go into the digest as stored: no trimming, no conversion.
      {"spaces and bytes outside ASCII",
       firmware(2, 7,
                table({baseboard_info("  B\xFF\xFE "), system_info("caf\xE9", SAMPLE_UUID),
                       chassis_info("\x01\x7F\x80"), end_of_table()})),
       "  B\xFF\xFE ", "caf\xE9", "\x01\x7F\x80"},
      // Nothing between the strings: only their concatenation counts.
      {"XY / Z / W", firmware(3, 0, table({baseboard_info("XY"), system_info("Z", SAMPLE_UUID), chassis_info("W")})),
       "XY", "Z", "W"},
      {"X / YZ / W", firmware(3, 0, table({baseboard_info("X"), system_info("YZ", SAMPLE_UUID), chassis_info("W")})),
       "X", "YZ", "W"},
      // Version 2.0 has no UUID, but the serial needs none; under 2.x the
      // walk goes on past End-of-Table.
      {"version 2.0, chassis after End-of-Table",
       firmware(2, 0, table({baseboard_info("B"), system_info("S", SAMPLE_UUID), end_of_table(), chassis_info("C")})),
       "B", "S", "C"},
  };
  // Each case gets a fresh sandbox, so no table from an earlier case can leak into the next.
  for (const Case& c : cases) {
    const auto run = Sandbox().with_firmware(c.tables).run(tool({}));
    // The "XY / Z / W" and "X / YZ / W" cases both join to "XYZW" and so expect the same digest; a
    // tool that put a separator between the strings would tell them apart and fail one of them.
    EXPECT_EQ(run.out, line(md5sum_of(c.baseboard + c.system + c.chassis))) << c.name << run;
    EXPECT_EQ(run.err, "") << c.name << run;
    EXPECT_EQ(run.status, 0) << c.name << run;
  }
}

// EMPTY_INPUT_DIGEST is a fixed constant, not computed by md5sum_of, so this case also checks the
// digest helper's agreement on empty input.
TEST_F(SerialMode, EmptySerialsGiveTheDigestOfEmptyInput) {
  // Serial Number fields holding string number 0 are present, and empty.
  const Firmware tables =
      firmware(3, 2, table({baseboard_info(""), system_info("", SAMPLE_UUID), chassis_info(""), end_of_table()}));
  const auto run = Sandbox().with_firmware(tables).run(tool({}));
  EXPECT_EQ(run.out, line(EMPTY_INPUT_DIGEST)) << run;
  EXPECT_EQ(run.status, 0) << run;
}

TEST_F(SerialMode, MissingStructureIsNamedInTheReport) {
  for (const MissingStructureCase& c : missing_structure_cases()) {
    const auto run = Sandbox().with_firmware(firmware(c.major, c.minor, table(c.structures))).run(tool({}));
    // A log line is expected only when the case names a structure error; otherwise standard error
    // holds the "Error: " line alone.
    const std::string log = c.structure_error.empty() ? "" : structure_error_line(c.structure_error);
    EXPECT_EQ(run.out, "") << c.name << run;
    EXPECT_EQ(run.err, log + "Error: " + c.failure + "\n") << c.name << run;
    EXPECT_EQ(run.status, 1) << c.name << run;
  }
}

class UuidMode : public SandboxTest {};

// An empty failure marks a case whose UUID must be printed; any other case must print nothing to
// standard output and exit with status 1.
TEST_F(UuidMode, PrintsTheOneSystemUuidOrWhyThereIsNone) {
  for (const UuidCase& c : uuid_cases()) {
    const auto run = Sandbox().with_firmware(firmware(c.major, c.minor, table(c.structures))).run(tool({"-u"}));
    if (c.failure.empty()) {
      EXPECT_EQ(run.out, line(c.uuid_text)) << c.name << run;
      EXPECT_EQ(run.err, "") << c.name << run;
      EXPECT_EQ(run.status, 0) << c.name << run;
    } else {
      EXPECT_EQ(run.out, "") << c.name << run;
      EXPECT_EQ(run.err, "Error: " + c.failure + "\n") << c.name << run;
      EXPECT_EQ(run.status, 1) << c.name << run;
    }
  }
}

// The BIOS structure's bad string index stops the identity walk before the base board, so the
// default mode fails, while -u still finds the system UUID behind it; the same table goes through
// all three modes.
TEST_F(UuidMode, FindsTheUuidBehindAStructureThatStopsTheSerial) {
  const Firmware tables = firmware(3, 2,
                                   table({bios_with_bad_vendor(), baseboard_info("B"), system_info("S", SAMPLE_UUID),
                                          chassis_info("C"), end_of_table()}));
  const std::string error_line = structure_error_line("Structure Bios with handle 16 has invalid string index 3");

  const auto serial = Sandbox().with_firmware(tables).run(tool({}));
  EXPECT_EQ(serial.out, "") << serial;
  EXPECT_EQ(serial.err, error_line + "Error: DMI: missing base board\n") << serial;
  EXPECT_EQ(serial.status, 1) << serial;

  const auto uuid = Sandbox().with_firmware(tables).run(tool({"-u"}));
  EXPECT_EQ(uuid.out, line(SAMPLE_UUID_TEXT)) << uuid;
  EXPECT_EQ(uuid.err, "") << uuid;
  EXPECT_EQ(uuid.status, 0) << uuid;

  // The report drops the identity failure but not its log line.
  const auto vendor_report = Sandbox().with_firmware(tables).run(tool({"-r"}));
  EXPECT_EQ(vendor_report.out, expected_vendor_report("", SAMPLE_UUID_TEXT)) << vendor_report;
  EXPECT_EQ(vendor_report.err, error_line) << vendor_report;
  EXPECT_EQ(vendor_report.status, 0) << vendor_report;
}

class CpusMode : public SandboxTest {};

// The expected count is read from sysfs by the test, so the test is skipped where that file cannot
// be read.
TEST_F(CpusMode, CountsOnlineProcessorsWhateverTheAffinityMask) {
  if (!online_cpus_from_sysfs()) GTEST_SKIP() << "/sys/devices/system/cpu/online cannot be read here";
  const std::string online = online_cpus_line();

  const auto run = Sandbox().with_firmware(sample_firmware()).run(tool({"-c"}));
  EXPECT_EQ(run.out, online) << run;
  EXPECT_EQ(run.err, "") << run;
  EXPECT_EQ(run.status, 0) << run;

  // From here on the test process is narrowed to one CPU, and each child started below inherits
  // that mask.
  const PinnedToOneCpu pin;
  ASSERT_TRUE(pin.pinned());
  // nproc counts the affinity mask: the narrowing reaches the child.
  const auto nproc = Sandbox().with_program("/usr/bin/nproc").run({"nproc"});
  EXPECT_EQ(nproc.out, "1\n") << nproc;
  // With the mask narrowed, -c must still print the online count, not 1, and so must the report's
  // last line.
  const auto pinned = Sandbox().with_firmware(sample_firmware()).run(tool({"-c"}));
  EXPECT_EQ(pinned.out, online) << pinned;
  EXPECT_EQ(pinned.status, 0) << pinned;
  const auto pinned_report = Sandbox().with_firmware(sample_firmware()).run(tool({"-r"}));
  EXPECT_TRUE(pinned_report.out.ends_with("PROC = " + online)) << pinned_report;
}

class ReportMode : public SandboxTest {};

// The report tolerates a missing identity: hid is left empty, the UUID line is still printed, and
// the run exits with status 0; the second case also keeps its walk's log line on standard error.
TEST_F(ReportMode, IncompleteIdentityLeavesHidEmptyAndTheRunSucceeds) {
  struct Case {
    const char* name;
    Firmware tables;
    std::string log;
  };
  const Case cases[] = {
      {"no base board", firmware(3, 2, table({system_info("S", SAMPLE_UUID), chassis_info("C"), end_of_table()})), ""},
      {"chassis without SKU, 2.7",
       firmware(2, 7, table({baseboard_info("B"), system_info("S", SAMPLE_UUID), chassis_without_sku("C")})),
       structure_error_line("Structure at offset 17 with length 1 extends beyond SMBIOS")},
  };
  for (const Case& c : cases) {
    const auto run = Sandbox().with_firmware(c.tables).run(tool({"-r"}));
    EXPECT_EQ(run.out, expected_vendor_report("", SAMPLE_UUID_TEXT)) << c.name << run;
    EXPECT_EQ(run.err, c.log) << c.name << run;
    EXPECT_EQ(run.status, 0) << c.name << run;
  }
}

// Report mode prints the hid line before it looks for the UUID, so a UUID failure leaves that one
// line on standard output and exits with status 1.
TEST_F(ReportMode, UuidFailureStopsAfterTheHidLine) {
  // Two system UUIDs stop it the same way (run_outcome_test.cpp shows that
  // one with both streams in write order).
  const std::string serial = md5sum_of("BSC");
  struct Case {
    const char* name;
    Firmware tables;
    std::string out;
    const char* message;
  };
  const Case cases[] = {
      {"version 2.0",
       firmware(2, 0, table({baseboard_info("B"), system_info("S", SAMPLE_UUID), chassis_info("C"), end_of_table()})),
       "hid = \"" + serial + "\"\n", "DMI contains no system-uuid"},
      {"no structures", firmware(3, 2, table({end_of_table()})), "hid = \"\"\n", "DMI contains no system-uuid"},
  };
  for (const Case& c : cases) {
    const auto run = Sandbox().with_firmware(c.tables).run(tool({"-r"}));
    EXPECT_EQ(run.out, c.out) << c.name << run;
    EXPECT_EQ(run.err, "Error: " + std::string(c.message) + "\n") << c.name << run;
    EXPECT_EQ(run.status, 1) << c.name << run;
  }
}

// Each line of the report must equal the output of the matching single mode on the same table, so
// the four modes cannot drift apart.
TEST_F(ReportMode, AgreesWithTheSingleModesOnOneTable) {
  // A machine unlike the sample: SMBIOS 2.7, two base boards, other
  // structures around the three, and serial bytes outside ASCII.
  const Firmware tables =
      firmware(2, 7,
               table({other_structure(0x80, 0x50, {1, 2, 3}), baseboard_info("old board"), chassis_info("CH\xA0SSIS"),
                      other_structure(4, 0x20), system_info("sys ", uuid_of_bytes(9, 7)),
                      baseboard_info("new board", 0x21), end_of_table()}));
  const auto serial = Sandbox().with_firmware(tables).run(tool({}));
  const auto uuid = Sandbox().with_firmware(tables).run(tool({"-u"}));
  const auto cpus = Sandbox().with_firmware(tables).run(tool({"-c"}));
  const auto vendor_report = Sandbox().with_firmware(tables).run(tool({"-r"}));
  // value() below drops the last character, so every run must have succeeded and ended in a
  // newline before its output is cut.
  for (const auto* run : {&serial, &uuid, &cpus, &vendor_report}) {
    ASSERT_EQ(run->status, 0) << *run;
    ASSERT_TRUE(run->out.ends_with("\n")) << *run;
  }
  const auto value = [](const RunResult& run) { return run.out.substr(0, run.out.size() - 1); };
  EXPECT_EQ(vendor_report.out,
            "hid = \"" + value(serial) + "\"\nsystem_uuid = \"" + value(uuid) + "\"\nPROC = " + value(cpus) + "\n");
  // The base board that comes last ("new board") wins, the trailing space of "sys " is kept, and
  // the chassis bytes come last although the chassis precedes the system in the table.
  EXPECT_EQ(value(serial), md5sum_of("new boardsys CH\xA0SSIS"));
}

}  // namespace
}  // namespace tavik::testing

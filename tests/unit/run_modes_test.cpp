// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// A whole run on fixture tables, in-process (tool_run.h): the version line,
// the mode chosen when several are asked for, the machine serial number
// checked against md5sum, the missing-structure failures, the system UUID
// and its failures, what a run adds to the vendor report (its log line, the
// order of its lines and its error report), and the modes checked against
// each other. The rules of each value are tested in their own modules'
// tests.

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "md5sum.h"
#include "online_cpus.h"
#include "sandbox_fixture.h"
#include "tool_run.h"

namespace tavik::fixtures {
namespace {

// MD5 of empty input (RFC 1321's first test vector).
constexpr char EMPTY_INPUT_DIGEST[] = "D41D8CD98F00B204E9800998ECF8427E";

constexpr Uuid OTHER_UUID = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87,
                             0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F};
// A0 B3 C6 D9 EC FF 12 ...: every hexadecimal letter comes up.
constexpr Uuid LETTERS = {0xA0, 0xB3, 0xC6, 0xD9, 0xEC, 0xFF, 0x12, 0x25,
                          0x38, 0x4B, 0x5E, 0x71, 0x84, 0x97, 0xAA, 0xBD};
constexpr Uuid ALL_FF = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

const std::string NO_UUID = "DMI contains no system-uuid";
const std::string MULTIPLE_UUIDS = "DMI contains multiple system-uuid's";

std::string line(const std::string& text) { return text + "\n"; }

std::string structure_error_line(const std::string& text) {
  return "[ERROR][tavik_serial] DMI structures reading error: " + text + "\n";
}

std::string md5sum_of(const std::string& bytes) {
  const auto digest = md5sum_upper_hex(bytes);
  EXPECT_TRUE(digest) << digest.error();
  return digest.value_or("(no digest)");
}

Uuid uuid_of_bytes(std::uint8_t first, std::uint8_t step) {
  Uuid uuid{};
  for (std::size_t i = 0; i < uuid.size(); ++i) uuid[i] = static_cast<std::uint8_t>(first + i * step);
  return uuid;
}

class Version : public ToolRunTest {};

TEST_F(Version, PrintsTheVersionLineWithoutReadingAnything) {
  struct VersionCase {
    const char* machine;
    ToolRun& files;
    std::vector<std::string> argv;
  };
  ToolRun no_tables;
  ToolRun directories;
  directories.directory_at(TableFile::EntryPoint).directory_at(TableFile::Table);
  ToolRun healthy;
  healthy.with_firmware(sample_firmware());
  const VersionCase cases[] = {
      {"no tables", no_tables, tool({"--version"})},
      {"no tables", no_tables, tool({"-V", "-r", "-u", "-c", "-v"})},
      // -v logs nothing: the log is never installed for the version line.
      {"no tables", no_tables, tool({"-v", "-V"})},
      {"directories for files", directories, tool({"-V"})},
      {"healthy tables", healthy, tool({"-c", "-u", "--version", "-r"})},
  };
  const std::string expected = expected_version_line();
  for (const VersionCase& c : cases) {
    const auto run = c.files.run(c.argv);
    EXPECT_EQ(run.out, expected) << c.machine << ", " << describe(c.argv)
                                 << " (a commit made since the build shows here too)" << run;
    EXPECT_EQ(run.err, "") << c.machine << ", " << describe(c.argv) << run;
    EXPECT_EQ(run.status, 0) << c.machine << ", " << describe(c.argv) << run;
  }
}

class ModeChoice : public ToolRunTest {};

TEST_F(ModeChoice, HighestAskedForModeAloneRuns) {
  struct ModeCase {
    std::vector<std::string> arguments;
    std::string out;
  };
  const ModeCase cases[] = {
      {{"--cpus"}, online_cpus_line()},
      {{"--uuid"}, line(SAMPLE_UUID_TEXT)},
      {{"-u", "-c"}, line(SAMPLE_UUID_TEXT)},
      {{"-c", "-u"}, line(SAMPLE_UUID_TEXT)},
      {{"--report"}, expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT)},
      {{"-r", "-u", "-c"}, expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT)},
      {{"-c", "-u", "-r"}, expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT)},
      {{"-u", "-u", "--uuid", "--"}, line(SAMPLE_UUID_TEXT)},
  };
  ToolRun machine;
  machine.with_firmware(sample_firmware());
  for (const ModeCase& c : cases) {
    const auto argv = tool(c.arguments);
    const auto run = machine.run(argv);
    EXPECT_EQ(run.out, c.out) << describe(argv) << run;
    EXPECT_EQ(run.err, "") << describe(argv) << run;
    EXPECT_EQ(run.status, 0) << describe(argv) << run;
  }
}

TEST_F(ModeChoice, VerboseChangesOnlyTheLog) {
  ToolRun machine;
  machine.with_firmware(sample_firmware());
  for (const auto& argv : {tool({"-v"}), tool({"--verbose"}), tool({"-v", "-v"})}) {
    const auto run = machine.run(argv);
    EXPECT_EQ(run.out, line(SAMPLE_SERIAL)) << describe(argv) << run;
    EXPECT_EQ(run.status, 0) << describe(argv) << run;
  }
}

class SerialMode : public ToolRunTest {};

TEST_F(SerialMode, PrintsTheMd5OfBaseBoardSystemAndChassisSerialsJoined) {
  // Which serials count, in which order, and how they are digested are the
  // identity's rules (hardware_identity_test.cpp, machine_serial_test.cpp);
  // a run prints the digest as one line, held here to md5sum's.
  const auto run = ToolRun().with_firmware(sample_firmware()).run(tool({}));
  EXPECT_EQ(run.out, line(md5sum_of("BOARD-1SYSTEM-1CHASSIS-1"))) << run;
  EXPECT_EQ(run.err, "") << run;
  EXPECT_EQ(run.status, 0) << run;
}

TEST_F(SerialMode, EmptySerialsGiveTheDigestOfEmptyInput) {
  // Serial Number fields holding string number 0 are present, and empty.
  const Firmware tables =
      firmware(3, 2, table({baseboard_info(""), system_info("", SAMPLE_UUID), chassis_info(""), end_of_table()}));
  const auto run = ToolRun().with_firmware(tables).run(tool({}));
  EXPECT_EQ(run.out, line(EMPTY_INPUT_DIGEST)) << run;
  EXPECT_EQ(run.status, 0) << run;
}

// A table whose identity is incomplete: the failure that ends the serial
// number mode, and the structure error the identity walk logs first.
struct MissingStructureCase {
  const char* name;
  std::uint8_t major;
  std::uint8_t minor;
  std::vector<Structure> structures;
  std::string structure_error;  // empty when no structure error stops the walk
  std::string failure;
};

std::vector<MissingStructureCase> missing_structure_cases() {
  const Structure system = system_info("S", SAMPLE_UUID);
  const Structure board = baseboard_info("B");
  const Structure chassis = chassis_info("C");
  const std::string no_board = "DMI: missing base board";
  const std::string no_system = "DMI: missing system";
  const std::string no_chassis = "DMI: missing chassis/enclosure";
  // The first missing field in digest order names the failure.
  return {
      {"empty table", 3, 2, {}, "", no_board},
      {"End-of-Table alone", 3, 2, {end_of_table()}, "", no_board},
      {"none of the three", 3, 2, {other_structure(0x80), end_of_table()}, "", no_board},
      {"system and chassis only", 3, 2, {system, chassis, end_of_table()}, "", no_board},
      {"base board only", 3, 2, {board, end_of_table()}, "", no_system},
      {"base board and chassis", 3, 2, {board, chassis, end_of_table()}, "", no_system},
      {"base board and system", 3, 2, {board, system, end_of_table()}, "", no_chassis},
      // From SMBIOS 3 on the table ends at End-of-Table, whatever follows.
      {"chassis behind End-of-Table, 3.0", 3, 0, {board, system, end_of_table(), chassis}, "", no_chassis},
      // A structure error ends the identity walk even where the walk could
      // go on: what lies behind it is not seen.
      {"malformed BIOS structure first", 3, 2, {bios_with_bad_vendor(), board, system, chassis, end_of_table()},
       "Structure Bios with handle 16 has invalid string index 3", no_board},
      {"system with a bad string number", 3, 2, {board, system_info("S", SAMPLE_UUID).set(0x05, 9), chassis},
       "Structure System with handle 1 has invalid string index 9", no_system},
      {"2.7 chassis too short for its SKU", 2, 7, {board, system, chassis_without_sku("C")},
       "Structure at offset 17 with length 1 extends beyond SMBIOS", no_chassis},
      {"structure the walk cannot step past", 3, 2, {board, system, structure_past_the_table(), chassis},
       "Structure at offset 89 with length 255 extends beyond SMBIOS", no_chassis},
  };
}

TEST_F(SerialMode, MissingStructureIsNamedInTheReport) {
  // The report is the message alone: the failure carries no cause.
  for (const MissingStructureCase& c : missing_structure_cases()) {
    const auto run = ToolRun().with_firmware(firmware(c.major, c.minor, table(c.structures))).run(tool({}));
    const std::string log = c.structure_error.empty() ? "" : structure_error_line(c.structure_error);
    EXPECT_EQ(run.out, "") << c.name << run;
    EXPECT_EQ(run.err, log + "Error: " + c.failure + "\n") << c.name << run;
    EXPECT_EQ(run.status, 1) << c.name << run;
  }
}

// The system UUID of a table: its text, or the failure that ends -u.
struct UuidCase {
  const char* name;
  std::uint8_t major;
  std::uint8_t minor;
  std::vector<Structure> structures;
  std::string uuid_text;  // empty when the run fails
  std::string failure;    // empty when a UUID is found
};

std::vector<UuidCase> uuid_cases() {
  const Structure system = system_info("S", SAMPLE_UUID);
  const Structure board = baseboard_info("B");
  const Structure chassis = chassis_info("C");
  const std::string sample = SAMPLE_UUID_TEXT;
  return {
      {"stored order, no hyphens, 3.2", 3, 2, {board, system, chassis, end_of_table()}, sample, ""},
      {"letters in upper case", 3, 2, {board, system_info("S", LETTERS), chassis, end_of_table()},
       "A0B3C6D9ECFF1225384B5E718497AABD", ""},
      {"sixteen 00h bytes count", 3, 2, {system_info("S", Uuid{})}, std::string(32, '0'), ""},
      {"sixteen FFh bytes", 3, 2, {system_info("S", ALL_FF)}, std::string(32, 'F'), ""},
      {"version 2.1", 2, 1, {system, end_of_table()}, sample, ""},
      {"2.0 has no UUID field", 2, 0, {board, system, chassis, end_of_table()}, "", NO_UUID},
      {"no system structure", 3, 2, {board, chassis, end_of_table()}, "", NO_UUID},
      {"empty table", 3, 2, {}, "", NO_UUID},
      {"two equal UUIDs", 3, 2, {system, system_info("T", SAMPLE_UUID, 0x11), end_of_table()}, "", MULTIPLE_UUIDS},
      {"two different UUIDs", 2, 7, {system, system_info("T", OTHER_UUID, 0x11)}, "", MULTIPLE_UUIDS},
      {"only system fails to decode (Product Name)", 3, 2, {board, system_info("S", SAMPLE_UUID).set(0x05, 9)}, "",
       NO_UUID},
      {"undecodable system beside a good one", 3, 2,
       {system_info("S", OTHER_UUID).set(0x06, 9), system_info("T", SAMPLE_UUID, 0x11)}, sample, ""},
      // SKU Number and Family are string fields from 2.4 on only.
      {"bad SKU number, 2.4", 2, 4, {system_info("S", SAMPLE_UUID).set(0x19, 9)}, "", NO_UUID},
      {"bad family, 2.4", 2, 4, {system_info("S", SAMPLE_UUID).set(0x1A, 9)}, "", NO_UUID},
      {"bad SKU number, 2.3", 2, 3, {system_info("S", SAMPLE_UUID).set(0x19, 9)}, sample, ""},
      {"bad family, 2.3", 2, 3, {system_info("S", SAMPLE_UUID).set(0x1A, 9)}, sample, ""},
      // Unlike the identity walk, the collection goes on past a structure
      // that fails to decode; past one it cannot step over, it does not.
      {"behind a malformed BIOS structure", 3, 2, {bios_with_bad_vendor(), board, system, chassis, end_of_table()},
       sample, ""},
      {"behind a structure past the table", 3, 2, {structure_past_the_table(), system, end_of_table()}, "", NO_UUID},
      {"from 3.0 the table ends at End-of-Table", 3, 0, {board, end_of_table(), system}, "", NO_UUID},
      {"before 3.0 the walk goes on past it", 2, 8, {board, end_of_table(), system}, sample, ""},
  };
}

class UuidMode : public ToolRunTest {};

TEST_F(UuidMode, PrintsTheOneSystemUuidOrWhyThereIsNone) {
  // A failure is the message alone: it carries no cause.
  for (const UuidCase& c : uuid_cases()) {
    const auto run = ToolRun().with_firmware(firmware(c.major, c.minor, table(c.structures))).run(tool({"-u"}));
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

TEST_F(UuidMode, FindsTheUuidBehindAStructureThatStopsTheSerial) {
  const Firmware tables = firmware(3, 2,
                                   table({bios_with_bad_vendor(), baseboard_info("B"), system_info("S", SAMPLE_UUID),
                                          chassis_info("C"), end_of_table()}));
  const std::string error_line = structure_error_line("Structure Bios with handle 16 has invalid string index 3");
  ToolRun machine;
  machine.with_firmware(tables);

  const auto serial = machine.run(tool({}));
  EXPECT_EQ(serial.out, "") << serial;
  EXPECT_EQ(serial.err, error_line + "Error: DMI: missing base board\n") << serial;
  EXPECT_EQ(serial.status, 1) << serial;

  const auto uuid = machine.run(tool({"-u"}));
  EXPECT_EQ(uuid.out, line(SAMPLE_UUID_TEXT)) << uuid;
  EXPECT_EQ(uuid.err, "") << uuid;
  EXPECT_EQ(uuid.status, 0) << uuid;

  // The report drops the identity failure but not its log line.
  const auto vendor_report = machine.run(tool({"-r"}));
  EXPECT_EQ(vendor_report.out, expected_vendor_report("", SAMPLE_UUID_TEXT)) << vendor_report;
  EXPECT_EQ(vendor_report.err, error_line) << vendor_report;
  EXPECT_EQ(vendor_report.status, 0) << vendor_report;
}

class ReportMode : public ToolRunTest {};

TEST_F(ReportMode, StructureErrorIsLoggedAndTheRunSucceeds) {
  // The report's lines for an incomplete identity are the report's own rule
  // (vendor_report_test.cpp); a run adds the log line, without -v.
  const Firmware tables =
      firmware(2, 7, table({baseboard_info("B"), system_info("S", SAMPLE_UUID), chassis_without_sku("C")}));
  const auto run = ToolRun().with_firmware(tables).run(tool({"-r"}));
  EXPECT_EQ(run.err, structure_error_line("Structure at offset 17 with length 1 extends beyond SMBIOS")) << run;
  EXPECT_EQ(run.status, 0) << run;
}

TEST_F(ReportMode, LinesWrittenBeforeAFailureComeFirst) {
  // Two system UUIDs: the report's hid line is out before the failure that
  // ends it is reported. Both streams share one file to show the order.
  Uuid other_uuid = SAMPLE_UUID;
  other_uuid[15] ^= 0xFF;
  const Firmware tables =
      firmware(3, 2,
               table({baseboard_info("BOARD-1"), system_info("SYSTEM-1", SAMPLE_UUID),
                      system_info("SYSTEM-1", other_uuid, 4), chassis_info("CHASSIS-1"), end_of_table()}));
  const auto run = ToolRun().with_firmware(tables).with_stderr_into_stdout().run(tool({"-r"}));
  EXPECT_EQ(run.out, "hid = \"" + std::string(SAMPLE_SERIAL) + "\"\nError: DMI contains multiple system-uuid's\n")
      << run;
  EXPECT_EQ(run.status, 1) << run;
}

TEST_F(ReportMode, AgreesWithTheSingleModesOnOneTable) {
  // A machine unlike the sample: SMBIOS 2.7, two base boards, other
  // structures around the three, and serial bytes outside ASCII.
  const Firmware tables =
      firmware(2, 7,
               table({other_structure(0x80, 0x50, {1, 2, 3}), baseboard_info("old board"), chassis_info("CH\xA0SSIS"),
                      other_structure(4, 0x20), system_info("sys ", uuid_of_bytes(9, 7)),
                      baseboard_info("new board", 0x21), end_of_table()}));
  ToolRun machine;
  machine.with_firmware(tables);
  const auto serial = machine.run(tool({}));
  const auto uuid = machine.run(tool({"-u"}));
  const auto cpus = machine.run(tool({"-c"}));
  const auto vendor_report = machine.run(tool({"-r"}));
  for (const auto* run : {&serial, &uuid, &cpus, &vendor_report}) {
    ASSERT_EQ(run->status, 0) << *run;
    ASSERT_TRUE(run->out.ends_with("\n")) << *run;
  }
  const auto value = [](const RunResult& run) { return run.out.substr(0, run.out.size() - 1); };
  EXPECT_EQ(vendor_report.out,
            "hid = \"" + value(serial) + "\"\nsystem_uuid = \"" + value(uuid) + "\"\nPROC = " + value(cpus) + "\n");
}

}  // namespace
}  // namespace tavik::fixtures

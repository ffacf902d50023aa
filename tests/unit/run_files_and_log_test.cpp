// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The two firmware files and the diagnostic log in a whole run, in-process
// (tool_run.h): what is read and in which order, which failure ends the
// run, the Debug lines of -v, the Error line of a malformed structure, and
// how a refused entry point file ends every mode.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "md5sum.h"
#include "online_cpus.h"
#include "sandbox_fixture.h"
#include "tool_run.h"

namespace tavik::fixtures {
namespace {

std::string line(const std::string& text) { return text + "\n"; }

std::string read_line(std::size_t count, const std::string& path) {
  return "[DEBUG][tavik_serial] Read " + std::to_string(count) + " bytes from " + path + "\n";
}

std::string reads_of(const ToolRun& run, const Firmware& firmware) {
  return read_line(firmware.entry_point.size(), run.entry_point_path()) +
         read_line(firmware.table.size(), run.table_path());
}

std::string extracted_line(const char* what) {
  return "[DEBUG][tavik_serial] Extracted " + std::string(what) + " information\n";
}

std::string structure_error_line(const std::string& text) {
  return "[ERROR][tavik_serial] DMI structures reading error: " + text + "\n";
}

std::string no_entry_point_report(const std::string& reason) {
  return "Error: Unable to find a SMBIOS entry point: " + reason + "\n";
}

std::string missing_file_report(const std::string& path) {
  return "Error: Can't open " + path + "\n\nCaused by:\n    No such file or directory (os error 2)\n";
}

Bytes joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::string expected_serial(const std::string& baseboard, const std::string& system, const std::string& chassis) {
  const auto digest = md5sum_upper_hex(baseboard + system + chassis);
  EXPECT_TRUE(digest) << digest.error();
  return digest.value_or("(no digest)");
}

// A BIOS structure whose strings all resolve: the walk passes it silently.
Structure healthy_bios() {
  return blank_structure(0, 0x12, {"Vendor", "1.0", "01/02/2003"}).set(0x04, 1).set(0x05, 2).set(0x08, 3);
}

class EntryPointFile : public ToolRunTest {};

TEST_F(EntryPointFile, RefusalIsReportedBeforeTheTableIsRead) {
  // Which files are refused, and why, is the entry point's own rule
  // (entry_point_test.cpp); a run puts its words before the reason. The
  // checksum is the last check, so every earlier one has passed. The table
  // file is a directory: had any mode read it before the entry point was
  // accepted, the report would be "Unable to read" the table.
  const Bytes refused = entry_point_64(3, 2, 0x400, 24, 200);
  const std::string reason = "SMBIOS entry point has an invalid checksum: 200";
  ToolRun machine;
  machine.with_entry_point(refused).directory_at(TableFile::Table);
  for (const auto& argv : {tool({}), tool({"-u"}), tool({"-c"}), tool({"-r"})}) {
    const auto run = machine.run(argv);
    EXPECT_EQ(run.out, "") << describe(argv) << run;
    EXPECT_EQ(run.err, no_entry_point_report(reason)) << describe(argv) << run;
    EXPECT_EQ(run.status, 1) << describe(argv) << run;
  }
  // With -v the entry point file's size is logged, and nothing for the table.
  const auto verbose = machine.run(tool({"-v"}));
  EXPECT_EQ(verbose.err, read_line(refused.size(), machine.entry_point_path()) + no_entry_point_report(reason))
      << verbose;
}

TEST_F(EntryPointFile, AnchorSixteenBytesInIsFound) {
  Firmware tables = sample_firmware();
  tables.entry_point = joined(Bytes(16, 0xAA), tables.entry_point);
  ToolRun machine;
  const auto run = machine.with_firmware(tables).run(tool({"-v"}));
  EXPECT_EQ(run.out, line(SAMPLE_SERIAL)) << run;
  EXPECT_TRUE(run.err.starts_with(reads_of(machine, tables))) << run;
  EXPECT_EQ(run.status, 0) << run;
}

TEST_F(EntryPointFile, MissingFileEndsEveryModeWithItsCause) {
  // The CPU count needs no table, yet -c reads and checks the tables first.
  ToolRun machine;
  for (const auto& argv : {tool({}), tool({"-c"}), tool({"-u"}), tool({"-r"}), tool({"-u", "-c", "-v"})}) {
    const auto run = machine.run(argv);
    EXPECT_EQ(run.out, "") << describe(argv) << run;
    EXPECT_EQ(run.err, missing_file_report(machine.entry_point_path())) << describe(argv) << run;
    EXPECT_EQ(run.status, 1) << describe(argv) << run;
  }
}

TEST_F(EntryPointFile, FailureWithoutCauseIsOneLine) {
  ToolRun machine;
  const auto run = machine.with_firmware(sample_firmware()).with_entry_point(Bytes(32, 0)).run(tool({}));
  EXPECT_EQ(run.out, "") << run;
  EXPECT_EQ(run.err, "Error: Unable to find a SMBIOS entry point: Input did not contain a valid SMBIOS entry point\n")
      << run;
  EXPECT_EQ(run.status, 1) << run;
}

class DmiTableFile : public ToolRunTest {};

TEST_F(DmiTableFile, EmptyTableHoldsNoStructures) {
  Firmware tables = sample_firmware();
  tables.table.clear();  // the entry point still announces the sample's length
  ToolRun machine;
  machine.with_firmware(tables);
  struct Case {
    std::vector<std::string> argv;
    std::string out;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {tool({}), "", "Error: DMI: missing base board\n", 1},
      {tool({"-v"}), "", reads_of(machine, tables) + "Error: DMI: missing base board\n", 1},
      {tool({"-u"}), "", "Error: DMI contains no system-uuid\n", 1},
      {tool({"-r"}), "hid = \"\"\n", "Error: DMI contains no system-uuid\n", 1},
      {tool({"-c"}), online_cpus_line(), "", 0},
  };
  for (const Case& c : cases) {
    const auto run = machine.run(c.argv);
    EXPECT_EQ(run.out, c.out) << describe(c.argv) << run;
    EXPECT_EQ(run.err, c.err) << describe(c.argv) << run;
    EXPECT_EQ(run.status, c.status) << describe(c.argv) << run;
  }
}

class DiagnosticLog : public ToolRunTest {};

TEST_F(DiagnosticLog, VerboseSerialRunLogsBothReadsThenEachStructureInTableOrder) {
  // A "_SM_" entry point (31 bytes) this time; two base boards, the second
  // of which gives the serial; a BIOS structure that logs nothing.
  const Firmware tables = firmware(2, 8,
                                   table({system_info("S-1", SAMPLE_UUID), healthy_bios(), chassis_info("C-1"),
                                          baseboard_info("B-1"), baseboard_info("B-2", 0x22), end_of_table()}));
  ToolRun machine;
  machine.with_firmware(tables);
  const std::string walk = extracted_line("system") + extracted_line("enclosure") + extracted_line("baseboard") +
                           extracted_line("baseboard");
  const std::string log = reads_of(machine, tables) + walk;
  const std::string serial = line(expected_serial("B-2", "S-1", "C-1"));

  const auto verbose = machine.run(tool({"-v"}));
  EXPECT_EQ(verbose.out, serial) << verbose;
  EXPECT_EQ(verbose.err, log) << verbose;
  EXPECT_EQ(verbose.status, 0) << verbose;

  // Both streams in one file: every log line is out before the result.
  ToolRun merged_machine;
  merged_machine.with_firmware(tables).with_stderr_into_stdout();
  const auto merged = merged_machine.run(tool({"-v"}));
  EXPECT_EQ(merged.out, reads_of(merged_machine, tables) + walk + serial) << merged;

  // Without -v the same run is silent on standard error.
  const auto quiet = machine.run(tool({}));
  EXPECT_EQ(quiet.out, serial) << quiet;
  EXPECT_EQ(quiet.err, "") << quiet;
}

TEST_F(DiagnosticLog, UuidAndCpuRunsLogOnlyTheReads) {
  // The BIOS structure would make the identity walk log an Error line; the
  // UUID walk passes over it without a word, and -c does not walk at all.
  const Firmware tables = firmware(3, 2,
                                   table({bios_with_bad_vendor(), baseboard_info("B-1"),
                                          system_info("S-1", SAMPLE_UUID), chassis_info("C-1"), end_of_table()}));
  ToolRun machine;
  machine.with_firmware(tables);
  struct Case {
    std::vector<std::string> argv;
    std::string out;
  };
  const Case cases[] = {
      {tool({"-v", "-u"}), line(SAMPLE_UUID_TEXT)},
      {tool({"-c", "-v"}), online_cpus_line()},
      {tool({"-v", "-u", "-c"}), line(SAMPLE_UUID_TEXT)},
  };
  for (const Case& c : cases) {
    const auto run = machine.run(c.argv);
    EXPECT_EQ(run.out, c.out) << describe(c.argv) << run;
    EXPECT_EQ(run.err, reads_of(machine, tables)) << describe(c.argv) << run;
    EXPECT_EQ(run.status, 0) << describe(c.argv) << run;
  }
}

TEST_F(DiagnosticLog, StructureErrorAfterACompleteIdentityIsLoggedAndTheRunSucceeds) {
  // Version 2.7, so the chassis SKU rule applies. Each case appends one
  // malformed structure behind complete base board, system and chassis
  // structures; the Error line shows without -v, and it is all that does.
  const std::vector<Structure> identity = {baseboard_info("B-1"), system_info("S-1", SAMPLE_UUID), chassis_info("C-1")};
  const std::string end = std::to_string(table(identity).size());
  struct Case {
    const char* name;
    Structure malformed;
    std::string error_text;
  };
  const Case cases[] = {
      {"string number past the strings", bios_with_bad_vendor(),
       "Structure Bios with handle 16 has invalid string index 3"},
      {"length past the table", other_structure(0x80).with_length(200),
       "Structure at offset " + end + " with length 200 extends beyond SMBIOS"},
      {"no zero pair after the strings", other_structure(0x81).with_string_set({'x', 0, 'y'}),
       "Structure at offset " + end + " with unterminated strings"},
      {"chassis too short for its SKU", chassis_without_sku("C-2"),
       "Structure at offset 17 with length 1 extends beyond SMBIOS"},
  };
  const std::string serial = line(expected_serial("B-1", "S-1", "C-1"));
  for (const Case& c : cases) {
    std::vector<Structure> structures = identity;
    structures.push_back(c.malformed);
    const Firmware tables = firmware(2, 7, table(structures));
    ToolRun machine;
    machine.with_firmware(tables);

    const auto run = machine.run(tool({}));
    EXPECT_EQ(run.out, serial) << c.name << run;
    EXPECT_EQ(run.err, structure_error_line(c.error_text)) << c.name << run;
    EXPECT_EQ(run.status, 0) << c.name << run;

    const auto verbose = machine.run(tool({"-v"}));
    EXPECT_EQ(verbose.err, reads_of(machine, tables) + extracted_line("baseboard") + extracted_line("system") +
                               extracted_line("enclosure") + structure_error_line(c.error_text))
        << c.name << verbose;
  }
}

}  // namespace
}  // namespace tavik::fixtures

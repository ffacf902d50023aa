// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// What a run ends with, through the real binary: the version line, the mode
// chosen when several are asked for, the final error report and its status,
// and what happens when the standard streams are closed or cannot be
// written.

#include <stdio.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "online_cpus.h"
#include "sandbox_fixture.h"

namespace tavik::testing {
namespace {

std::string line(const std::string& text) { return text + "\n"; }

bool is_revision(const std::string& text) {
  return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The commit of the source tree the binary was built from, as git tells it,
// or forty zeros where the tree is not a git checkout. safe.directory lets
// git answer when the tests run as another user than the checkout's owner.
std::string source_revision() {
  const std::string command =
      "git -c safe.directory='*' -C '" TAVIK_SOURCE_DIR "' rev-parse --verify HEAD 2>/dev/null";
  std::string output;
  if (FILE* git = popen(command.c_str(), "r")) {
    char buffer[128];
    while (fgets(buffer, sizeof buffer, git) != nullptr) output += buffer;
    if (pclose(git) != 0) output.clear();
  }
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return is_revision(output) ? output : std::string(40, '0');
}

std::string version_line() { return "tavik-serial 1.5.3 " + source_revision() + "\n"; }

std::string missing_file_report(const std::string& path) {
  return "Error: Can't open " + path + "\n\nCaused by:\n    No such file or directory (os error 2)\n";
}

// The sample machine with a second System Information structure whose UUID
// differs; both carry the same serial, so the identity is unchanged.
Firmware firmware_with_two_system_uuids() {
  Uuid other_uuid = SAMPLE_UUID;
  other_uuid[15] ^= 0xFF;
  return firmware(3, 2,
                  table({baseboard_info("BOARD-1"), system_info("SYSTEM-1", SAMPLE_UUID),
                         system_info("SYSTEM-1", other_uuid, 4), chassis_info("CHASSIS-1"), end_of_table()}));
}

class Version : public SandboxTest {};

TEST_F(Version, PrintsTheVersionLineWithoutReadingAnything) {
  struct VersionCase {
    const char* machine;
    Sandbox sandbox;
    std::vector<std::string> argv;
  };
  const VersionCase cases[] = {
      {"no tables", Sandbox(), tool({"-V"})},
      {"no tables", Sandbox(), tool({"--version"})},
      {"no tables", Sandbox(), tool({"-V", "-r", "-u", "-c", "-v"})},
      // -v logs nothing: the log is never installed for the version line.
      {"no tables", Sandbox(), tool({"-v", "-V"})},
      {"directories for files", Sandbox().directory_at(TableFile::EntryPoint).directory_at(TableFile::Table),
       tool({"-V"})},
      {"healthy tables", Sandbox().with_firmware(sample_firmware()), tool({"-c", "-u", "--version", "-r"})},
      // The program name in the line is fixed, whatever argv[0] says.
      {"no tables", Sandbox(), {"/usr/sbin/machine-id", "-V"}},
  };
  const std::string expected = version_line();
  for (const VersionCase& c : cases) {
    const auto run = c.sandbox.run(c.argv);
    EXPECT_EQ(run.out, expected) << c.machine << ", " << describe(c.argv)
                                 << " (a commit made since the build shows here too)" << run;
    EXPECT_EQ(run.err, "") << c.machine << ", " << describe(c.argv) << run;
    EXPECT_EQ(run.status, 0) << c.machine << ", " << describe(c.argv) << run;
  }
}

TEST_F(Version, WorksForAUserWhoMayNotReadTheTables) {
  if (const auto& why = user_switch_unavailable_reason()) GTEST_SKIP() << *why;
  const auto run = Sandbox()
                       .with_firmware(sample_firmware())
                       .unreadable(TableFile::EntryPoint)
                       .unreadable(TableFile::Table)
                       .as_user(NOBODY_UID, NOBODY_GID)
                       .run(tool({"-V"}));
  EXPECT_EQ(run.out, version_line()) << run;
  EXPECT_EQ(run.status, 0) << run;
}

class ModeChoice : public SandboxTest {};

TEST_F(ModeChoice, HighestAskedForModeAloneRuns) {
  struct ModeCase {
    std::vector<std::string> arguments;
    std::string out;
  };
  const ModeCase cases[] = {
      {{}, line(SAMPLE_SERIAL)},
      {{"-c"}, online_cpus_line()},
      {{"--cpus"}, online_cpus_line()},
      {{"-u"}, line(SAMPLE_UUID_TEXT)},
      {{"--uuid"}, line(SAMPLE_UUID_TEXT)},
      {{"-u", "-c"}, line(SAMPLE_UUID_TEXT)},
      {{"-c", "-u"}, line(SAMPLE_UUID_TEXT)},
      {{"-r"}, expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT)},
      {{"--report"}, expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT)},
      {{"-r", "-u", "-c"}, expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT)},
      {{"-c", "-u", "-r"}, expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT)},
      {{"-u", "-u", "--uuid", "--"}, line(SAMPLE_UUID_TEXT)},
  };
  for (const ModeCase& c : cases) {
    const auto argv = tool(c.arguments);
    const auto run = Sandbox().with_firmware(sample_firmware()).run(argv);
    EXPECT_EQ(run.out, c.out) << describe(argv) << run;
    EXPECT_EQ(run.err, "") << describe(argv) << run;
    EXPECT_EQ(run.status, 0) << describe(argv) << run;
  }
}

TEST_F(ModeChoice, VerboseChangesOnlyTheLog) {
  for (const auto& argv : {tool({"-v"}), tool({"--verbose"}), tool({"-v", "-v"})}) {
    const auto run = Sandbox().with_firmware(sample_firmware()).run(argv);
    EXPECT_EQ(run.out, line(SAMPLE_SERIAL)) << describe(argv) << run;
    EXPECT_EQ(run.status, 0) << describe(argv) << run;
  }
}

class ErrorReport : public SandboxTest {};

TEST_F(ErrorReport, MissingEntryPointFileEndsEveryModeWithItsCause) {
  // The CPU count needs no table, yet -c reads and checks the tables first.
  for (const auto& argv : {tool({}), tool({"-c"}), tool({"-u"}), tool({"-r"}), tool({"-u", "-c", "-v"})}) {
    const auto run = Sandbox().run(argv);
    EXPECT_EQ(run.out, "") << describe(argv) << run;
    EXPECT_EQ(run.err, missing_file_report("/sys/firmware/dmi/tables/smbios_entry_point")) << describe(argv) << run;
    EXPECT_EQ(run.status, 1) << describe(argv) << run;
  }
}

TEST_F(ErrorReport, MissingTableFileIsReportedWithItsCause) {
  const auto run = Sandbox().with_firmware(sample_firmware()).without(TableFile::Table).run(tool({"-c"}));
  EXPECT_EQ(run.out, "") << run;
  EXPECT_EQ(run.err, missing_file_report("/sys/firmware/dmi/tables/DMI")) << run;
  EXPECT_EQ(run.status, 1) << run;
}

TEST_F(ErrorReport, FailureWithoutCauseIsOneLine) {
  const auto run = Sandbox().with_firmware(sample_firmware()).with_entry_point(Bytes(32, 0)).run(tool({}));
  EXPECT_EQ(run.out, "") << run;
  EXPECT_EQ(run.err, "Error: Unable to find a SMBIOS entry point: Input did not contain a valid SMBIOS entry point\n")
      << run;
  EXPECT_EQ(run.status, 1) << run;
}

TEST_F(ErrorReport, LinesWrittenBeforeAFailureComeFirst) {
  // Two system UUIDs: the report's hid line is out before the failure that
  // ends it is reported. Both streams share one pipe to show the order.
  const Firmware firmware = firmware_with_two_system_uuids();
  const auto run = Sandbox().with_firmware(firmware).with_stderr(Stream::IntoStdout).run(tool({"-r"}));
  EXPECT_EQ(run.out, "hid = \"" + std::string(SAMPLE_SERIAL) + "\"\nError: DMI contains multiple system-uuid's\n")
      << run;
  EXPECT_EQ(run.status, 1) << run;
}

class OutputStreams : public SandboxTest {};

struct UnwritableCase {
  const char* machine;
  Sandbox sandbox;
  std::vector<std::string> argv;
};

std::vector<UnwritableCase> runs_that_print() {
  return {
      {"no tables", Sandbox(), tool({"-V"})},
      {"no tables", Sandbox(), tool({"--help"})},
      {"no tables", Sandbox(), tool({"-x"})},
      {"healthy tables", Sandbox().with_firmware(sample_firmware()), tool({})},
      {"healthy tables", Sandbox().with_firmware(sample_firmware()), tool({"-r"})},
  };
}

TEST_F(OutputStreams, UnwritableStdoutEndsWithStatus101) {
  struct Fault {
    Stream stream;
    const char* error_text;
  };
  const Fault faults[] = {
      {Stream::BrokenPipe, "failed printing to stdout: Broken pipe (os error 32)"},
      {Stream::Full, "failed printing to stdout: No space left on device (os error 28)"},
  };
  for (const Fault& fault : faults) {
    for (UnwritableCase& c : runs_that_print()) {
      const auto run = c.sandbox.with_stdout(fault.stream).run(c.argv);
      const std::string context = std::string(c.machine) + ", " + describe(c.argv);
      // A status, not death by SIGPIPE: the tool ignores that signal.
      EXPECT_EQ(run.signal, 0) << context << run;
      EXPECT_EQ(run.status, 101) << context << run;
      EXPECT_NE(run.err.find(fault.error_text), std::string::npos) << context << run;
    }
  }
}

TEST_F(OutputStreams, ClosedStdoutDiscardsOutputAndKeepsTheStatus) {
  struct ClosedCase {
    const char* machine;
    Sandbox sandbox;
    std::vector<std::string> argv;
    int status;
    std::string err;
  };
  const ClosedCase cases[] = {
      {"no tables", Sandbox(), tool({"-V"}), 0, ""},
      {"no tables", Sandbox(), tool({"--help"}), 0, ""},
      {"no tables", Sandbox(), tool({"-x"}), 1, ""},
      // The firmware files are opened after the set-up reopened descriptor
      // 1 on /dev/null, so none of them can take its place.
      {"healthy tables", Sandbox().with_firmware(sample_firmware()), tool({"-r"}), 0, ""},
      {"healthy tables", Sandbox().with_firmware(sample_firmware()).with_stdin_closed(), tool({}), 0, ""},
      {"no tables", Sandbox(), tool({}), 1, missing_file_report("/sys/firmware/dmi/tables/smbios_entry_point")},
  };
  for (const ClosedCase& c : cases) {
    const auto run = Sandbox(c.sandbox).with_stdout(Stream::Closed).run(c.argv);
    const std::string context = std::string(c.machine) + ", " + describe(c.argv);
    EXPECT_EQ(run.status, c.status) << context << run;
    EXPECT_EQ(run.err, c.err) << context << run;
  }
}

// Allowed only two descriptors, the set-up cannot ask about all three
// standard ones at once and asks one at a time: descriptor 1 is still
// reopened, so the firmware file finds no free descriptor. Were it left
// closed, the files would open on it and the result would go into them.
TEST_F(OutputStreams, ClosedStdoutIsReopenedUnderATwoDescriptorLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the AddressSanitizer runtime cannot start with only two descriptors allowed";
#endif
  const auto run = Sandbox()
                       .with_firmware(sample_firmware())
                       .with_limit(RLIMIT_NOFILE, 2)
                       .with_stdout(Stream::Closed)
                       .run(tool({}));
  EXPECT_EQ(run.err,
            "Error: Can't open /sys/firmware/dmi/tables/smbios_entry_point\n\nCaused by:\n    Too many open files (os "
            "error 24)\n")
      << run;
  EXPECT_EQ(run.status, 1) << run;
}

TEST_F(OutputStreams, AllStandardStreamsClosed) {
  const auto healthy = Sandbox()
                           .with_firmware(sample_firmware())
                           .with_stdin_closed()
                           .with_stdout(Stream::Closed)
                           .with_stderr(Stream::Closed)
                           .run(tool({"-u"}));
  EXPECT_EQ(healthy.status, 0) << healthy;
  const auto failing =
      Sandbox().with_stdin_closed().with_stdout(Stream::Closed).with_stderr(Stream::Closed).run(tool({"-u"}));
  EXPECT_EQ(failing.status, 1) << failing;
}

TEST_F(OutputStreams, UnwritableStderrLeavesTheStatusAlone) {
  for (const Stream stream : {Stream::Closed, Stream::BrokenPipe, Stream::Full}) {
    const auto failing = Sandbox().with_stderr(stream).run(tool({}));
    EXPECT_EQ(failing.signal, 0) << failing;
    EXPECT_EQ(failing.status, 1) << failing;
    const auto healthy = Sandbox().with_firmware(sample_firmware()).with_stderr(stream).run(tool({}));
    EXPECT_EQ(healthy.out, line(SAMPLE_SERIAL)) << healthy;
    EXPECT_EQ(healthy.status, 0) << healthy;
  }
}

}  // namespace
}  // namespace tavik::testing

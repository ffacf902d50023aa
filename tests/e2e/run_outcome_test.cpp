// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// What a run ends with, through the real binary: the version line, each
// mode's result, a final error report naming a real path, and what happens
// when the standard streams are closed or cannot be written. The rules of
// a run itself are tested in-process (tests/unit/run_*_test.cpp).

#include <sys/resource.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "online_cpus.h"
#include "sandbox_fixture.h"

namespace tavik::fixtures {
namespace {

std::string line(const std::string& text) { return text + "\n"; }

std::string missing_file_report(const std::string& path) {
  return "Error: Can't open " + path + "\n\nCaused by:\n    No such file or directory (os error 2)\n";
}

class VersionLine : public NoTableRunTest {};

TEST_F(VersionLine, IsPrintedWithoutTablesWhateverArgv0Says) {
  struct VersionCase {
    const char* machine;
    Sandbox sandbox;
    std::vector<std::string> argv;
  };
  const VersionCase cases[] = {
      {"no tables", Sandbox(), tool({"-V"})},
      // The program name in the line is fixed, whatever argv[0] says.
      {"no tables", Sandbox(), {"/usr/sbin/machine-id", "-V"}},
  };
  const std::string expected = expected_version_line();
  for (const VersionCase& c : cases) {
    const auto run = c.sandbox.run(c.argv);
    EXPECT_EQ(run.out, expected) << c.machine << ", " << describe(c.argv)
                                 << " (a commit made since the build shows here too)" << run;
    EXPECT_EQ(run.err, "") << c.machine << ", " << describe(c.argv) << run;
    EXPECT_EQ(run.status, 0) << c.machine << ", " << describe(c.argv) << run;
  }
}

TEST_F(VersionLine, WorksForAUserWhoMayNotReadTheTables) {
  if (const auto& why = user_switch_unavailable_reason()) GTEST_SKIP() << *why;
  const auto run = Sandbox()
                       .with_firmware(sample_firmware())
                       .unreadable(TableFile::EntryPoint)
                       .unreadable(TableFile::Table)
                       .as_user(NOBODY_UID, NOBODY_GID)
                       .run(tool({"-V"}));
  EXPECT_EQ(run.out, expected_version_line()) << run;
  EXPECT_EQ(run.status, 0) << run;
}

class Modes : public SandboxTest {};

TEST_F(Modes, EachPrintsItsResult) {
  struct ModeCase {
    std::vector<std::string> arguments;
    std::string out;
  };
  const ModeCase cases[] = {
      {{}, line(SAMPLE_SERIAL)},
      {{"-c"}, online_cpus_line()},
      {{"-u"}, line(SAMPLE_UUID_TEXT)},
      {{"-r"}, expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT)},
  };
  for (const ModeCase& c : cases) {
    const auto argv = tool(c.arguments);
    const auto run = Sandbox().with_firmware(sample_firmware()).run(argv);
    EXPECT_EQ(run.out, c.out) << describe(argv) << run;
    EXPECT_EQ(run.err, "") << describe(argv) << run;
    EXPECT_EQ(run.status, 0) << describe(argv) << run;
  }
}

class ErrorReport : public SandboxTest {};

TEST_F(ErrorReport, MissingTableFileIsReportedWithItsCause) {
  const auto run = Sandbox().with_firmware(sample_firmware()).without(TableFile::Table).run(tool({"-c"}));
  EXPECT_EQ(run.out, "") << run;
  EXPECT_EQ(run.err, missing_file_report("/sys/firmware/dmi/tables/DMI")) << run;
  EXPECT_EQ(run.status, 1) << run;
}

struct ClosedCase {
  const char* machine;
  Sandbox sandbox;
  std::vector<std::string> argv;
  int status;
  std::string err;
};

void expect_closed_stdout_discards_output(const std::vector<ClosedCase>& cases) {
  for (const ClosedCase& c : cases) {
    const auto run = Sandbox(c.sandbox).with_stdout(Stream::Closed).run(c.argv);
    const std::string context = std::string(c.machine) + ", " + describe(c.argv);
    EXPECT_EQ(run.status, c.status) << context << run;
    EXPECT_EQ(run.err, c.err) << context << run;
  }
}

class OutputStreams : public SandboxTest {};
class OutputStreamsWithoutTables : public NoTableRunTest {};

TEST_F(OutputStreamsWithoutTables, ClosedStdoutDiscardsOutputAndKeepsTheStatus) {
  expect_closed_stdout_discards_output({
      {"no tables", Sandbox(), tool({"-V"}), 0, ""},
      {"no tables", Sandbox(), tool({"--help"}), 0, ""},
      {"no tables", Sandbox(), tool({"-x"}), 1, ""},
  });
}

TEST_F(OutputStreams, ClosedStdoutDiscardsOutputAndKeepsTheStatus) {
  expect_closed_stdout_discards_output({
      // The firmware files are opened after the set-up reopened descriptor
      // 1 on /dev/null, so none of them can take its place.
      {"healthy tables", Sandbox().with_firmware(sample_firmware()), tool({"-r"}), 0, ""},
      {"healthy tables", Sandbox().with_firmware(sample_firmware()).with_stdin_closed(), tool({}), 0, ""},
      {"no tables", Sandbox(), tool({}), 1, missing_file_report("/sys/firmware/dmi/tables/smbios_entry_point")},
  });
}

// Standard input is never read, and standard error gets nothing from these
// runs: closing or breaking either changes neither the output nor the status.
TEST_F(OutputStreamsWithoutTables, ClosedStdinOrUnwritableStderrChangesNothing) {
  for (const auto& argv : {tool({"-V"}), tool({"--help"}), tool({"-x"})}) {
    const auto plain = Sandbox().run(argv);
    ASSERT_EQ(plain.problem, "") << describe(argv) << plain;
    const std::pair<const char*, Sandbox> faults[] = {
        {"stdin closed", Sandbox().with_stdin_closed()},
        {"stderr closed", Sandbox().with_stderr(Stream::Closed)},
        {"stderr broken pipe", Sandbox().with_stderr(Stream::BrokenPipe)},
        {"stderr /dev/full", Sandbox().with_stderr(Stream::Full)},
        {"stdin and stderr closed", Sandbox().with_stdin_closed().with_stderr(Stream::Closed)},
    };
    for (const auto& [fault, sandbox] : faults) {
      const auto run = sandbox.run(argv);
      EXPECT_EQ(run.out, plain.out) << fault << ", " << describe(argv) << run;
      EXPECT_EQ(run.signal, 0) << fault << ", " << describe(argv) << run;
      EXPECT_EQ(run.status, plain.status) << fault << ", " << describe(argv) << run;
    }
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
}  // namespace tavik::fixtures

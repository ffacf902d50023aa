// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The sandbox's own tests: every end-to-end test trusts that it lays out the
// files, streams, user and arguments it was asked for, so those are checked
// here with ordinary system programs in place of the tool.

#include "sandbox.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sandbox_fixture.h"

namespace tavik::fixtures {
namespace {

constexpr char SHELL[] = "/bin/sh";

RunResult shell(Sandbox sandbox, const std::string& script) {
  return sandbox.with_program(SHELL).run({"sh", "-c", script});
}

class SandboxSelf : public SandboxTest {};

TEST_F(SandboxSelf, LaysOutTheFilesAsAsked) {
  const auto run = shell(Sandbox()
                             .with_entry_point({'_', 0x00, 0xFF})
                             .directory_at(TableFile::Table)
                             .with_mode(TableFile::EntryPoint, 0400),
                         "cd /sys/firmware/dmi/tables && stat -c '%n %F %a %u' * && od -An -tx1 smbios_entry_point");
  EXPECT_EQ(run.out, "DMI directory 755 0\nsmbios_entry_point regular file 400 0\n 5f 00 ff\n") << run;
  EXPECT_EQ(run.status, 0) << run;
}

TEST_F(SandboxSelf, StartsWithAnEmptyFirmwareFolder) {
  const auto run = shell(Sandbox(), "ls -A /sys/firmware; echo end");
  EXPECT_EQ(run.out, "end\n") << run;
  const auto one_file = shell(Sandbox().with_table({1, 2}), "ls /sys/firmware/dmi/tables");
  EXPECT_EQ(one_file.out, "DMI\n") << one_file;
}

TEST_F(SandboxSelf, PassesArgvByteForByte) {
  const auto run = Sandbox().with_program("/usr/bin/printf").run({"any-name", "[%s]", "a b", "", "\xFF\xFE"});
  EXPECT_EQ(run.out, "[a b][][\xFF\xFE]") << run;
  const auto argv0 = shell(Sandbox(), "echo \"$0\"");  // sh -c names the script "sh"
  EXPECT_EQ(argv0.out, "sh\n") << argv0;
}

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(SandboxSelf, EnvironmentHoldsOnlyWhatWasAdded) {
  const auto run = Sandbox().with_program("/usr/bin/env").with_environment({"ONE=1"}).run({"env"});
  // The sanitizer settings of a sanitizer build's test run come along.
  std::vector<std::string> expected = {"ONE=1"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "MSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) expected.push_back(std::string(name) + "=" + value);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_lines(run.out), expected) << run;
}

struct StreamCase {
  const char* name;
  Sandbox sandbox;
  const char* script;
  const char* out;
  const char* err;
};

// /proc/$$ is the shell itself, whose descriptors are what it was given.
// No command here redirects one (dash would juggle descriptors for it),
// and each answer goes to a stream that is still open.
std::vector<StreamCase> stream_cases() {
  return {
      {"stdin reads /dev/null", Sandbox(), "readlink /proc/$$/fd/0", "/dev/null\n", ""},
      {"stdin closed", Sandbox().with_stdin_closed(), "test -e /proc/$$/fd/0 || echo closed", "closed\n", ""},
      {"stdout closed", Sandbox().with_stdout(Stream::Closed), "test -e /proc/$$/fd/1 || echo closed >&2", "",
       "closed\n"},
      {"stdout /dev/full", Sandbox().with_stdout(Stream::Full), "echo \"$(readlink /proc/$$/fd/1)\" >&2", "",
       "/dev/full\n"},
      {"stderr /dev/full", Sandbox().with_stderr(Stream::Full), "readlink /proc/$$/fd/2", "/dev/full\n", ""},
      {"stderr closed", Sandbox().with_stderr(Stream::Closed), "test -e /proc/$$/fd/2 || echo closed", "closed\n",
       ""},
  };
}

void expect_streams_set_up(bool plain_process) {
  for (StreamCase& c : stream_cases()) {
    if (plain_process) c.sandbox.as_plain_process();
    const auto run = shell(c.sandbox, c.script);
    EXPECT_EQ(run.out, c.out) << c.name << run;
    EXPECT_EQ(run.err, c.err) << c.name << run;
  }
}

TEST_F(SandboxSelf, SetsUpTheStandardStreams) { expect_streams_set_up(false); }

TEST_F(SandboxSelf, BrokenPipeMeetsTheDefaultSigpipe) {
  // The child resets SIGPIPE to its default, so a program that does not
  // ignore it itself dies of it: the tool's own set-up is what gets tested.
  const auto run = shell(Sandbox().with_stdout(Stream::BrokenPipe), "echo lost");
  EXPECT_EQ(run.signal, SIGPIPE) << run;
  EXPECT_EQ(run.status, -1) << run;
}

TEST_F(SandboxSelf, ReadsBothStreamsAtOnce) {
  // Far more than a pipe holds, on both streams, written err first: a
  // harness that read stdout to its end first would deadlock here.
  const auto run = shell(Sandbox(), "head -c 3000000 /dev/zero >&2; head -c 2000000 /dev/zero");
  EXPECT_EQ(run.err.size(), 3'000'000u);
  EXPECT_EQ(run.out.size(), 2'000'000u);
  EXPECT_EQ(run.status, 0);
}

TEST_F(SandboxSelf, KillsAProgramThatOutlivesItsTimeLimit) {
  const auto run = Sandbox().with_program("/bin/sleep").with_time_limit(std::chrono::milliseconds(300)).run({"sleep", "60"});
  EXPECT_EQ(run.signal, SIGKILL) << run;
  EXPECT_EQ(run.problem, "sandbox: killed after 300 ms (time limit)") << run;
}

TEST_F(SandboxSelf, ReportsASetupFailureInsteadOfRunning) {
  const auto run = Sandbox().with_program("/nonexistent/program").run({"x"});
  EXPECT_EQ(run.problem, "sandbox: cannot open /nonexistent/program: No such file or directory");
  const auto missing_dump = Sandbox().with_dump("no-such-case").run({"x"});
  EXPECT_NE(missing_dump.problem, "");
  EXPECT_EQ(missing_dump.status, -1);
}

TEST_F(SandboxSelf, RunsAsAnUnprivilegedUserWithoutCapabilities) {
  if (const auto& why = user_switch_unavailable_reason()) GTEST_SKIP() << *why;
  const auto run = shell(Sandbox().with_table({1}).unreadable(TableFile::Table).as_user(NOBODY_UID, NOBODY_GID),
                         "id -u; id -g; id -G; grep -E '^Cap(Eff|Prm|Amb)' /proc/self/status; "
                         "cat /sys/firmware/dmi/tables/DMI 2>/dev/null || echo refused");
  EXPECT_EQ(run.out,
            "65534\n65534\n65534\nCapPrm:\t0000000000000000\nCapEff:\t0000000000000000\n"
            "CapAmb:\t0000000000000000\nrefused\n")
      << run;
}

// The plain process that runs what reads no table where no sandbox can
// be made, tested wherever it can be made.
class PlainProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto& reason = plain_process_unavailable_reason()) GTEST_SKIP() << *reason;
  }
};

TEST_F(PlainProcess, SetsUpTheStandardStreamsAsTheSandbox) {
  expect_streams_set_up(true);
  const auto broken = shell(Sandbox().as_plain_process().with_stdout(Stream::BrokenPipe), "echo lost");
  EXPECT_EQ(broken.signal, SIGPIPE) << broken;
}

TEST_F(PlainProcess, ReadsNothingBelowSys) {
  // A file that sysfs has wherever it is mounted, read by the test process
  // first, so that a refusal cannot be mistaken for its absence; and the
  // same through the root folder's link, which must not lead round it.
  const std::string file = "/sys/devices/system/cpu/online";
  if (::access(file.c_str(), R_OK) != 0) GTEST_SKIP() << file << " cannot be read here: no sysfs to keep from reading";
  for (const std::string& path : {file, "/proc/self/root" + file}) {
    const auto run = shell(Sandbox().as_plain_process(), "cat " + path);
    EXPECT_EQ(run.out, "") << path << run;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << path << run;
    EXPECT_EQ(run.status, 1) << path << run;
  }
  const auto elsewhere = shell(Sandbox().as_plain_process(), "head -c 5 /proc/self/status; head -c 5 /etc/passwd");
  EXPECT_EQ(elsewhere.out, "Name:root:") << elsewhere;
  // So a run of the tool that reads tables ends on the first file, refused
  // (or absent, on a machine without tables), and prints no result.
  const auto table_run = Sandbox().as_plain_process().run(tool({"-u"}));
  EXPECT_EQ(table_run.out, "") << table_run;
  EXPECT_TRUE(table_run.err.starts_with("Error: Can't open /sys/firmware/dmi/tables/smbios_entry_point\n"))
      << table_run;
  EXPECT_EQ(table_run.status, 1) << table_run;
}

TEST_F(PlainProcess, IsRefusedWhatNeedsANamespace) {
  const std::pair<const char*, Sandbox> cases[] = {
      {"firmware", Sandbox().with_firmware(sample_firmware())},
      {"a directory in place of a file", Sandbox().directory_at(TableFile::Table)},
      {"another user", Sandbox().as_user(NOBODY_UID, NOBODY_GID)},
      {"groups", Sandbox().with_groups({NOBODY_GID})},
      {"a user namespace", Sandbox().in_user_namespace()},
      {"no capability", Sandbox().with_every_capability_dropped()},
      {"a refused call", Sandbox().with_refused_system_call(SYS_getpid, EPERM)},
  };
  for (const auto& [what, sandbox] : cases) {
    const auto run = Sandbox(sandbox).as_plain_process().with_program(SHELL).run({"sh", "-c", "echo ran"});
    EXPECT_NE(run.problem, "") << what << run;
    EXPECT_EQ(run.out, "") << what << run;
  }
}

class SandboxDumps : public RealDumpTest {};

TEST_F(SandboxDumps, LoadsARealCaseByName) {
  const auto names = dump_case_names();
  ASSERT_FALSE(names.empty());
  const auto firmware = load_dump(names.front());
  ASSERT_TRUE(firmware.has_value()) << firmware.error();
  const auto run = shell(Sandbox().with_dump(names.front()), "cat /sys/firmware/dmi/tables/DMI");
  EXPECT_EQ(run.out, std::string(firmware->table.begin(), firmware->table.end())) << names.front();
}

}  // namespace
}  // namespace tavik::fixtures

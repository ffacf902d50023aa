// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// Faults around a run, through the real binary: standard streams that fail
// while the run is under way or that the caller hands over unusable, a file
// size limit, firmware files that cannot be read, a user
// without the right to read them (and the file capability that grants it),
// and a trace showing that nothing is ever written but the two standard
// streams.

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "process_watch.h"
#include "capable_copy.h"
#include "online_cpus.h"
#include "sandbox_fixture.h"
#include "scratch_folder.h"
#include "usage_text.h"

namespace tavik::fixtures {
namespace {

// The "_SM3_" entry point of sample_firmware() is 24 bytes long.
constexpr char ENTRY_POINT_READ[] = "[DEBUG][tavik_serial] Read 24 bytes from /sys/firmware/dmi/tables/smbios_entry_point\n";

const char* stream_name(Stream stream) {
  switch (stream) {
    case Stream::Captured: return "captured";
    case Stream::Closed: return "closed";
    case Stream::BrokenPipe: return "broken pipe";
    case Stream::Full: return "/dev/full";
    case Stream::FullPipe: return "full pipe";
    case Stream::FullNonBlockingPipe: return "full non-blocking pipe";
    case Stream::PathOnly: return "O_PATH descriptor";
    case Stream::RegularFile: return "regular file";
  }
  return "?";
}

// The sample machine with a second System Information structure: the
// report's hid line is due before the UUID rule fails.
Firmware firmware_with_two_system_uuids() {
  Uuid other = SAMPLE_UUID;
  other[0] ^= 0xFF;
  return firmware(3, 2,
                  table({baseboard_info("BOARD-1"), system_info("SYSTEM-1", SAMPLE_UUID), system_info("SYSTEM-1", other, 4),
                         chassis_info("CHASSIS-1"), end_of_table()}));
}

// The sample machine followed by a structure whose string number names no
// string: the identity is complete, and the walk logs an error line even
// without -v.
Firmware firmware_with_error_log_line() {
  return firmware(3, 2,
                  table({baseboard_info("BOARD-1"), system_info("SYSTEM-1", SAMPLE_UUID), chassis_info("CHASSIS-1"),
                         other_structure(0, 0x20, {5, 0, 0, 0}, {"Vendor"}), end_of_table()}));
}

class StreamFaults : public SandboxTest {};
class StreamFaultsWithoutTables : public NoTableRunTest {};

struct UnwritableCase {
  const char* machine;
  Sandbox sandbox;
  std::vector<std::string> argv;
};

// Every way a run can print: the version line, the usage text and a
// command-line error, which read no table, then a result and a report.
std::vector<UnwritableCase> runs_that_print_without_tables() {
  return {
      {"no tables", Sandbox(), tool({"-V"})},
      {"no tables", Sandbox(), tool({"--help"})},
      {"no tables", Sandbox(), tool({"-x"})},
  };
}

std::vector<UnwritableCase> runs_that_print_on_tables() {
  return {
      {"healthy tables", Sandbox().with_firmware(sample_firmware()), tool({})},
      {"healthy tables", Sandbox().with_firmware(sample_firmware()), tool({"-r"})},
  };
}

struct StdoutFault {
  Stream stream;
  const char* diagnostic;
};

constexpr StdoutFault STDOUT_FAULTS[] = {
    {Stream::BrokenPipe, "failed printing to stdout: Broken pipe (os error 32)\n"},
    {Stream::Full, "failed printing to stdout: No space left on device (os error 28)\n"},
};

void expect_unwritable_stdout_stops_the_run(std::vector<UnwritableCase> cases) {
  for (const StdoutFault& fault : STDOUT_FAULTS) {
    for (UnwritableCase& c : cases) {
      const auto run = Sandbox(c.sandbox).with_stdout(fault.stream).run(c.argv);
      const std::string context = std::string(stream_name(fault.stream)) + ", " + c.machine + ", " + describe(c.argv);
      // A status, not death by SIGPIPE: the tool ignores that signal.
      EXPECT_EQ(run.signal, 0) << context << run;
      EXPECT_EQ(run.status, 101) << context << run;
      EXPECT_NE(run.err.find(fault.diagnostic), std::string::npos) << context << run;
    }
  }
}

TEST_F(StreamFaultsWithoutTables, UnwritableStdoutStopsTheRunAtOnce) {
  expect_unwritable_stdout_stops_the_run(runs_that_print_without_tables());
}

TEST_F(StreamFaults, UnwritableStdoutStopsTheRunAtOnce) {
  expect_unwritable_stdout_stops_the_run(runs_that_print_on_tables());
  for (const StdoutFault& fault : STDOUT_FAULTS) {
    // The hid write fails: the run ends there with status 101, so the UUID
    // failure that would follow is never reached and no error report is
    // written; the diagnostic is the last thing on standard error.
    const auto run =
        Sandbox().with_firmware(firmware_with_two_system_uuids()).with_stdout(fault.stream).run(tool({"-v", "-r"}));
    const std::string context = stream_name(fault.stream);
    EXPECT_EQ(run.signal, 0) << context << run;
    EXPECT_EQ(run.status, 101) << context << run;
    EXPECT_TRUE(run.err.starts_with(ENTRY_POINT_READ)) << context << run;
    EXPECT_TRUE(run.err.ends_with(fault.diagnostic)) << context << run;
    EXPECT_EQ(run.err.find("Error: "), std::string::npos) << context << run;
  }
}

TEST_F(StreamFaults, LogLinesThatCannotBeWrittenChangeNothing) {
  // With -v every run logs; a table with a malformed trailing structure logs
  // at Error without -v. None of those lines can be written here, and the
  // run goes on to the same result and status.
  struct Case {
    Firmware firmware;
    std::vector<std::string> argv;
    std::string out;
  };
  const Case cases[] = {
      {sample_firmware(), tool({"-v"}), std::string(SAMPLE_SERIAL) + "\n"},
      {sample_firmware(), tool({"-v", "-u"}), std::string(SAMPLE_UUID_TEXT) + "\n"},
      {firmware_with_error_log_line(), tool({}), std::string(SAMPLE_SERIAL) + "\n"},
  };
  for (const Stream stream : {Stream::Closed, Stream::BrokenPipe, Stream::Full}) {
    for (const Case& c : cases) {
      const auto run = Sandbox().with_firmware(c.firmware).with_stderr(stream).run(c.argv);
      const std::string context = std::string(stream_name(stream)) + ", " + describe(c.argv);
      EXPECT_EQ(run.signal, 0) << context << run;
      EXPECT_EQ(run.out, c.out) << context << run;
      EXPECT_EQ(run.status, 0) << context << run;
    }
    // A failed run whose log lines and error report are both lost.
    const auto failing = Sandbox().with_firmware(sample_firmware()).without(TableFile::Table).with_stderr(stream).run(
        tool({"-v"}));
    EXPECT_EQ(failing.signal, 0) << stream_name(stream) << failing;
    EXPECT_EQ(failing.out, "") << stream_name(stream) << failing;
    EXPECT_EQ(failing.status, 1) << stream_name(stream) << failing;
  }
}

using MachineRun = std::pair<Sandbox, std::vector<std::string>>;

// Runs that print something without reading a table.
std::vector<MachineRun> runs_without_tables() {
  return {{Sandbox(), tool({"-V"})}, {Sandbox(), tool({"--help"})}, {Sandbox(), tool({"-x"})}};
}

// Runs on the sample machine that print something, from a result to a
// failure that prints only its report (the version line and the usage are
// the runs above).
std::vector<MachineRun> runs_on_the_sample_machine() {
  const Sandbox healthy = Sandbox().with_firmware(sample_firmware());
  return {
      {healthy, tool({})},       {healthy, tool({"-u"})}, {healthy, tool({"-c"})}, {healthy, tool({"-v", "-r"})},
      {Sandbox(), tool({"-v", "-u"})},
  };
}

// A caller can hand over a descriptor opened with O_PATH: open, but good
// for neither reading nor writing, and reported by poll as if it were
// closed. It stays as it is. On standard input or standard error it changes
// nothing that can be seen; on standard output it is an unwritable stream.
void expect_path_only_descriptor_open_and_unusable(const std::vector<MachineRun>& runs) {
  const std::string unwritable = "tavik-serial: failed printing to stdout: Bad file descriptor (os error 9)\n";
  for (const auto& [machine, argv] : runs) {
    const auto plain = Sandbox(machine).run(argv);
    ASSERT_EQ(plain.problem, "") << describe(argv) << plain;

    const auto in = Sandbox(machine).with_stdin_path_only().run(argv);
    EXPECT_EQ(in.out, plain.out) << "stdin, " << describe(argv) << in;
    EXPECT_EQ(in.err, plain.err) << "stdin, " << describe(argv) << in;
    EXPECT_EQ(in.status, plain.status) << "stdin, " << describe(argv) << in;

    const auto err = Sandbox(machine).with_stderr(Stream::PathOnly).run(argv);
    EXPECT_EQ(err.out, plain.out) << "stderr, " << describe(argv) << err;
    EXPECT_EQ(err.signal, 0) << "stderr, " << describe(argv) << err;
    EXPECT_EQ(err.status, plain.status) << "stderr, " << describe(argv) << err;

    const auto out = Sandbox(machine).with_stdout(Stream::PathOnly).run(argv);
    EXPECT_EQ(out.signal, 0) << "stdout, " << describe(argv) << out;
    if (plain.out.empty()) {  // nothing to print: the run ends as it would
      EXPECT_EQ(out.err, plain.err) << "stdout, " << describe(argv) << out;
      EXPECT_EQ(out.status, plain.status) << "stdout, " << describe(argv) << out;
    } else {
      EXPECT_TRUE(out.err.ends_with(unwritable)) << "stdout, " << describe(argv) << out;
      EXPECT_EQ(out.status, 101) << "stdout, " << describe(argv) << out;
    }
  }
}

TEST_F(StreamFaultsWithoutTables, PathOnlyDescriptorIsOpenAndUnusable) {
  expect_path_only_descriptor_open_and_unusable(runs_without_tables());
}

TEST_F(StreamFaults, PathOnlyDescriptorIsOpenAndUnusable) {
  expect_path_only_descriptor_open_and_unusable(runs_on_the_sample_machine());
}

// Past the file size limit (RLIMIT_FSIZE) a write fails with EFBIG; a
// limit inside a line first cuts that write short. The bytes before the
// limit are in the file, and the run says that the rest is not: standard
// output's failure ends it with status 101, and a log line that does not
// fit is lost like any other.
void expect_file_size_limit_is_a_write_failure(const std::vector<MachineRun>& runs) {
  const std::string too_large = "tavik-serial: failed printing to stdout: File too large (os error 27)\n";
  for (const rlim_t limit : {rlim_t{0}, rlim_t{10}}) {
    for (const auto& [machine, argv] : runs) {
      const std::string context = "limit " + std::to_string(limit) + ", " + describe(argv);
      const auto plain = Sandbox(machine).run(argv);
      ASSERT_EQ(plain.problem, "") << context << plain;

      const auto out = Sandbox(machine).with_stdout(Stream::RegularFile).with_limit(RLIMIT_FSIZE, limit).run(argv);
      EXPECT_EQ(out.signal, 0) << "stdout, " << context << out;
      EXPECT_EQ(out.out, plain.out.substr(0, limit)) << "stdout, " << context << out;
      if (plain.out.size() <= limit) {  // all of it fits
        EXPECT_EQ(out.status, plain.status) << "stdout, " << context << out;
      } else {
        EXPECT_TRUE(out.err.ends_with(too_large)) << "stdout, " << context << out;
        EXPECT_EQ(out.status, 101) << "stdout, " << context << out;
      }

      const auto err = Sandbox(machine).with_stderr(Stream::RegularFile).with_limit(RLIMIT_FSIZE, limit).run(argv);
      EXPECT_EQ(err.signal, 0) << "stderr, " << context << err;
      EXPECT_EQ(err.out, plain.out) << "stderr, " << context << err;
      EXPECT_EQ(err.err, plain.err.substr(0, limit)) << "stderr, " << context << err;
      EXPECT_EQ(err.status, plain.status) << "stderr, " << context << err;
    }
  }
}

TEST_F(StreamFaultsWithoutTables, FileSizeLimitIsAWriteFailure) {
  expect_file_size_limit_is_a_write_failure(runs_without_tables());
}

TEST_F(StreamFaults, FileSizeLimitIsAWriteFailure) {
  expect_file_size_limit_is_a_write_failure(runs_on_the_sample_machine());
}

class NonBlockingOutput : public SandboxTest {};
class NonBlockingOutputWithoutTables : public NoTableRunTest {};

// Standard output may be a descriptor shared with a parent that made it
// non-blocking; a full pipe then answers EAGAIN. The tool waits until the
// pipe takes more: the test reads only once the tool sleeps waiting (or has
// ended), and the output comes out whole.
void expect_full_pipe_waited_for(const Sandbox& machine, const std::vector<std::string>& argv,
                                 const std::string& expected_out) {
  if (const auto reason = system_calls_unwatchable_reason()) GTEST_SKIP() << *reason;
  bool waited = false;
  const auto run = Sandbox(machine)
                       .with_stdout(Stream::FullNonBlockingPipe)
                       .while_running([&waited](pid_t pid) {
#ifdef SYS_poll
                         waited = wait_until_sleeping_in(pid, {SYS_poll, SYS_ppoll}).has_value();
#else
                         waited = wait_until_sleeping_in(pid, {SYS_ppoll}).has_value();
#endif
                       })
                       .run(argv);
  EXPECT_TRUE(waited) << "the tool never waited for the pipe" << run;
  EXPECT_EQ(run.out, expected_out) << run;
  EXPECT_EQ(run.err, "") << run;
  EXPECT_EQ(run.status, 0) << run;
}

TEST_F(NonBlockingOutput, FullPipeIsWaitedForAndWrittenWhole) {
  expect_full_pipe_waited_for(Sandbox().with_firmware(sample_firmware()), tool({"-r"}),
                              expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT));
}

TEST_F(NonBlockingOutputWithoutTables, FullPipeIsWaitedForAndWrittenWhole) {
  expect_full_pipe_waited_for(Sandbox(), tool({"--help"}), expected_usage("tavik-serial") + "\n");
}

class FileFaults : public SandboxTest {};

TEST_F(FileFaults, DirectoryInPlaceOfAFileIsAReadError) {
  // Opening a directory read-only succeeds; reading it fails. No "Read"
  // line is logged for it, and after a failed entry point file the table
  // file is not touched.
  const std::string caused_by = "\n\nCaused by:\n    Is a directory (os error 21)\n";
  const auto entry_point = Sandbox()
                               .with_firmware(sample_firmware())
                               .directory_at(TableFile::EntryPoint)
                               .run(tool({"-v"}));
  EXPECT_EQ(entry_point.out, "") << entry_point;
  EXPECT_EQ(entry_point.err, "Error: Unable to read /sys/firmware/dmi/tables/smbios_entry_point" + caused_by)
      << entry_point;
  EXPECT_EQ(entry_point.status, 1) << entry_point;

  const auto table = Sandbox().with_firmware(sample_firmware()).directory_at(TableFile::Table).run(tool({"-v", "-c"}));
  EXPECT_EQ(table.out, "") << table;
  EXPECT_EQ(table.err, ENTRY_POINT_READ + ("Error: Unable to read /sys/firmware/dmi/tables/DMI" + caused_by)) << table;
  EXPECT_EQ(table.status, 1) << table;
}

// A table file larger than the memory the process may have, though not
// too large for a table: the read fails with the system's out-of-memory
// error, reported like any other read error. The file is 14 MiB, and the
// buffer reserved for it at once is refused under a 12 MiB limit.
TEST_F(FileFaults, TableLargerThanTheMemoryAllowedIsAReadError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limits this test sets";
#endif
  if (const auto emulator = tool_emulator()) {
    GTEST_SKIP() << "the tool runs under " << *emulator
                 << ", which reserves address space of its own beyond these limits";
  }
  Firmware big = sample_firmware();
  big.table.resize(std::size_t{14} << 20);  // beyond the entry point's table length: never walked
  for (const rlim_t megabytes : {rlim_t{12}}) {
    const auto run = Sandbox().with_firmware(big).with_limit(RLIMIT_AS, megabytes << 20).run(tool({}));
    const std::string context = "address space limit " + std::to_string(megabytes) + " MiB";
    EXPECT_EQ(run.signal, 0) << context << run;
    EXPECT_EQ(run.out, "") << context << run;
    EXPECT_EQ(run.err,
              "Error: Unable to read /sys/firmware/dmi/tables/DMI\n\nCaused by:\n    Cannot allocate memory (os error "
              "12)\n")
        << context << run;
    EXPECT_EQ(run.status, 1) << context << run;
  }
}

// Runs as an unprivileged user on tables that only root may read, as on a
// real machine.
class Privileges : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    if (IsSkipped()) return;
    if (const auto& reason = user_switch_unavailable_reason()) GTEST_SKIP() << *reason;
  }

  static Sandbox root_only_tables() {
    return Sandbox()
        .with_firmware(sample_firmware())
        .with_mode(TableFile::EntryPoint, 0400)
        .with_mode(TableFile::Table, 0400)
        .as_user(NOBODY_UID, NOBODY_GID);
  }
};

TEST_F(Privileges, UnprivilegedUserIsRefused) {
  const auto run = root_only_tables().run(tool({}));
  EXPECT_EQ(run.out, "") << run;
  EXPECT_EQ(run.err,
            "Error: Can't open /sys/firmware/dmi/tables/smbios_entry_point\n\nCaused by:\n"
            "    Permission denied (os error 13)\n")
      << run;
  EXPECT_EQ(run.status, 1) << run;
}

TEST_F(Privileges, FileCapabilityGrantsTheRead) {
  // The way a distribution installs the tool for ordinary users: the binary
  // carries cap_dac_override as a file capability.
  const CapableCopy copy("cap_dac_override+ep");
  if (!copy.unavailable_reason().empty()) GTEST_SKIP() << copy.unavailable_reason();
  ASSERT_EQ(copy.failure(), "");

  Sandbox sandbox = root_only_tables();
  const auto argv = copy.run_by_path(sandbox, {"-r"});
  const auto run = sandbox.run(argv);
  EXPECT_EQ(run.out, expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT)) << run;
  EXPECT_EQ(run.err, "") << run;
  EXPECT_EQ(run.status, 0) << run;

  // The capability is the copy's alone: the built binary is still refused.
  EXPECT_EQ(root_only_tables().run(tool({})).status, 1);
}

// Sets one environment variable of the test process for the lifetime of the
// guard; the sandbox forwards the sanitizer settings to the program.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Every system call through which a process could write to or change
// anything: opening files, writing to descriptors, creating, removing,
// renaming, linking, changing modes, owners, times or extended attributes,
// sockets, mounts, and running other programs.
constexpr char TRACED_CALLS[] =
    "trace=open,openat,openat2,creat,write,writev,pwrite64,pwritev,pwritev2,sendfile,splice,vmsplice,tee,"
    "copy_file_range,mkdir,mkdirat,unlink,unlinkat,rmdir,rename,renameat,renameat2,link,linkat,symlink,symlinkat,"
    "chmod,fchmod,fchmodat,chown,fchown,fchownat,lchown,truncate,ftruncate,fallocate,mknod,mknodat,utime,utimes,"
    "utimensat,futimesat,setxattr,lsetxattr,fsetxattr,removexattr,lremovexattr,fremovexattr,socket,socketpair,"
    "connect,sendto,sendmsg,sendmmsg,memfd_create,mount,umount2,execve,execveat,pipe,pipe2";

// What the trace has shown so far of one process tree.
struct TraceState {
  bool executed = false;
  // Both ends of pipes the program made for itself (the sanitizer runtimes
  // probe memory that way); writing to them leaves nothing behind.
  std::set<std::string> own_pipe_ends;
};

// Why a traced system call writes or changes something other than the two
// standard streams, or nothing when it does not. `line` is one line of
// strace -f output: "PID name(arguments) = result".
std::optional<std::string> trace_violation(const std::string& line, TraceState& state) {
  static const std::regex CALL(R"(^\d+ +(\w+)\((.*)\) += (-?\d+|\?).*$)");
  std::smatch call;
  if (!std::regex_match(line, call, CALL)) {
    // Signals and the exit line carry no call; anything else is unexpected.
    if (line.find("+++ exited with") != std::string::npos || line.find(" --- SIG") != std::string::npos) {
      return std::nullopt;
    }
    return "unexpected trace line";
  }
  const std::string name = call[1];
  const std::string arguments = call[2];
  if (name == "execve" || name == "execveat") {
    // The program itself, once.
    if (state.executed) return "another program executed";
    state.executed = true;
    return std::nullopt;
  }
  if (name == "pipe" || name == "pipe2") {
    static const std::regex ENDS(R"(^\[(\d+), (\d+)\])");
    std::smatch ends;
    if (std::regex_search(arguments, ends, ENDS)) state.own_pipe_ends.insert({ends[1], ends[2]});
    return std::nullopt;
  }
  if (name == "open" || name == "openat" || name == "openat2") {
    static const std::regex WRITE_FLAGS(R"(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|O_TMPFILE)");
    if (!std::regex_search(arguments, WRITE_FLAGS)) return std::nullopt;
    // The set-up reopens a closed standard stream on /dev/null.
    const std::string result = call[3];
    const bool standard_stream = result == "0" || result == "1" || result == "2";
    if (arguments == R"(AT_FDCWD, "/dev/null", O_RDWR)" && standard_stream) return std::nullopt;
    return "opened for writing";
  }
  if (name == "write" || name == "writev" || name == "pwrite64" || name == "pwritev" || name == "pwritev2") {
    const std::string fd = arguments.substr(0, arguments.find(','));
    if (fd == "1" || fd == "2" || state.own_pipe_ends.contains(fd)) return std::nullopt;
    return "written to a descriptor other than 1 and 2";
  }
  return "changes something";
}

// Why the tool's system calls cannot be traced here, or nothing.
std::optional<std::string> strace_unavailable_reason() {
  if (::access("/usr/bin/strace", X_OK) != 0) return "no /usr/bin/strace (Debian package strace)";
  if (const auto emulator = tool_emulator()) {
    return "the tool runs under " + std::string(*emulator) +
           ": strace would see the emulator's system calls, not the tool's";
  }
  return std::nullopt;
}

// LeakSanitizer cannot stop a traced process for its check at exit.
std::string asan_options_without_leak_check() {
  const char* asan_options = ::getenv("ASAN_OPTIONS");
  return std::string(asan_options ? asan_options : "") + ":detect_leaks=0";
}

class OnlyStandardStreams : public SandboxTest {};

TEST_F(OnlyStandardStreams, NothingElseIsOpenedForWritingOrChanged) {
  if (const auto reason = strace_unavailable_reason()) GTEST_SKIP() << *reason;
  const ScopedVariable leaks_off("ASAN_OPTIONS", asan_options_without_leak_check());

  struct Case {
    const char* machine;
    Sandbox sandbox;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"healthy", Sandbox().with_firmware(sample_firmware()), {"-v"}},
      {"healthy", Sandbox().with_firmware(sample_firmware()), {"-v", "-r"}},
      {"healthy", Sandbox().with_firmware(sample_firmware()), {"-v", "-c"}},
      {"healthy", Sandbox().with_firmware(sample_firmware()), {"-V"}},
      {"healthy, stdout closed", Sandbox().with_firmware(sample_firmware()).with_stdout(Stream::Closed), {"-v", "-u"}},
      {"malformed structure", Sandbox().with_firmware(firmware_with_error_log_line()), {}},
      {"no table file", Sandbox().with_firmware(sample_firmware()).without(TableFile::Table), {"-v"}},
      {"broken stdout", Sandbox().with_firmware(sample_firmware()).with_stdout(Stream::BrokenPipe), {"-r"}},
  };
  const ScratchFolder folder("tavik-serial-caps");
  ASSERT_FALSE(folder.path().empty());
  const std::string trace_path = folder.path() + "/trace";
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"strace", "-f", "-qq", "-o", trace_path, "-e", TRACED_CALLS, TAVIK_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto run = Sandbox(c.sandbox).with_program("/usr/bin/strace").run(argv);
    const std::string context = std::string(c.machine) + ", " + describe(c.arguments);
    ASSERT_EQ(run.problem, "") << context << run;

    std::FILE* trace = std::fopen(trace_path.c_str(), "r");
    ASSERT_NE(trace, nullptr) << context << run;
    TraceState state;
    int opens = 0;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, trace) != nullptr) {
      std::string line = buffer;
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (line.find("open") != std::string::npos) ++opens;
      // The firmware files: read-only, kept from any program the tool might
      // run, and opened without waiting for a FIFO's writer.
      if (line.find("open") != std::string::npos && line.find("\"/sys/firmware/dmi/tables/") != std::string::npos) {
        EXPECT_NE(line.find("O_RDONLY|O_NONBLOCK|O_CLOEXEC)"), std::string::npos) << line << "\n" << context;
      }
      if (const auto violation = trace_violation(line, state)) {
        ADD_FAILURE() << *violation << ": " << line << "\n" << context;
      }
    }
    std::fclose(trace);
    EXPECT_TRUE(state.executed) << context;
    // The trace saw the program at work, not only its start.
    if (c.arguments != std::vector<std::string>{"-V"}) {
      EXPECT_GT(opens, 0) << context;
    }
  }
}

// One system call of a run on the sample machine made to fail, the way
// strace's fault injection does it: the call does not happen and returns
// the error instead.
struct InjectedFault {
  const char* call;    // as strace names it
  const char* marker;  // picks the call: the first traced one whose line holds this
  const char* error;   // the errno's name
  std::vector<std::string> arguments;
  const char* path = nullptr;  // only calls on this path count (strace -P)
};

enum class Outcome {
  SameAnswer,   // retried, or the failure does not matter: the healthy run's output, log and status
  LogLineLost,  // the healthy run's output and status; a log line is lost
  Fails,        // status 1, `text` the final report
  StdoutFails,  // status 101, `text` the error in the diagnostic; lines printed before stay
};

struct FaultCase {
  InjectedFault fault;
  Outcome outcome;
  std::string text = "";
};

std::string report(const std::string& message, const std::string& cause) {
  return "Error: " + message + "\n\nCaused by:\n    " + cause + "\n";
}

std::vector<std::string> strace_command(const InjectedFault& fault, const std::string& trace_path,
                                        const std::string& injection) {
  std::vector<std::string> argv = {"strace", "-qq", "-o", trace_path, "-e", std::string("trace=") + fault.call};
  if (fault.path != nullptr) argv.insert(argv.end(), {"-P", fault.path});
  if (!injection.empty()) argv.insert(argv.end(), {"-e", injection});
  argv.push_back(TAVIK_BINARY);
  argv.insert(argv.end(), fault.arguments.begin(), fault.arguments.end());
  return argv;
}

std::vector<std::string> trace_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::FILE* trace = std::fopen(path.c_str(), "r");
  if (trace == nullptr) return lines;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, trace) != nullptr) lines.emplace_back(buffer);
  std::fclose(trace);
  return lines;
}

// The number that strace's when= takes for the call the marker picks: its
// place among the traced calls of its name, counting from 1; 0 for none.
// Counted on a healthy run, so that calls of the loader or of a sanitizer
// runtime before the tool's own code cannot be hit by mistake.
int place_of_marked_call(const std::vector<std::string>& lines, const InjectedFault& fault) {
  const std::string start = std::string(fault.call) + "(";
  int place = 0;
  for (const std::string& line : lines) {
    if (!line.starts_with(start)) continue;
    ++place;
    if (line.find(fault.marker) != std::string::npos) return place;
  }
  return 0;
}

// Runs each case under strace twice: once to find the call, once with the
// fault injected into it. Whatever the fault, the run ends by itself and
// says what happened, or gets the healthy run's answer.
void expect_clear_outcomes(const std::vector<FaultCase>& cases) {
  const ScopedVariable leaks_off("ASAN_OPTIONS", asan_options_without_leak_check());
  const ScratchFolder folder("tavik-serial-faults");
  ASSERT_FALSE(folder.path().empty());
  const std::string trace_path = folder.path() + "/trace";
  for (const FaultCase& c : cases) {
    const InjectedFault& fault = c.fault;
    const std::string context = std::string(fault.call) + " failing with " + fault.error + " at \"" + fault.marker +
                                "\", " + describe(fault.arguments);
    const Sandbox machine = Sandbox().with_firmware(sample_firmware());
    const auto healthy = Sandbox(machine).run(tool(fault.arguments));
    const auto traced = Sandbox(machine).with_program("/usr/bin/strace").run(strace_command(fault, trace_path, ""));
    ASSERT_EQ(traced.problem, "") << context << traced;
    const int place = place_of_marked_call(trace_lines(trace_path), fault);
    ASSERT_GT(place, 0) << context << ": a healthy run makes no such call";

    const std::string injection =
        std::string("inject=") + fault.call + ":error=" + fault.error + ":when=" + std::to_string(place);
    const auto run =
        Sandbox(machine).with_program("/usr/bin/strace").run(strace_command(fault, trace_path, injection));
    ASSERT_EQ(run.problem, "") << context << run;
    const auto lines = trace_lines(trace_path);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("(INJECTED)") != std::string::npos; }),
              1)
        << context << ": the fault was not injected once";
    EXPECT_EQ(run.signal, 0) << context << run;
    switch (c.outcome) {
      case Outcome::SameAnswer:
        EXPECT_EQ(run.err, healthy.err) << context << run;
        [[fallthrough]];
      case Outcome::LogLineLost:
        EXPECT_EQ(run.out, healthy.out) << context << run;
        EXPECT_EQ(run.status, healthy.status) << context << run;
        break;
      case Outcome::Fails:
        EXPECT_EQ(run.out, "") << context << run;
        EXPECT_EQ(run.err, c.text) << context << run;
        EXPECT_EQ(run.status, 1) << context << run;
        break;
      case Outcome::StdoutFails:
        EXPECT_TRUE(healthy.out.starts_with(run.out) && run.out != healthy.out) << context << run;
        EXPECT_TRUE(run.err.ends_with("tavik-serial: failed printing to stdout: " + c.text + "\n")) << context << run;
        EXPECT_EQ(run.status, 101) << context << run;
        break;
    }
  }
}

class FaultInjection : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    if (IsSkipped()) return;
    if (const auto reason = strace_unavailable_reason()) GTEST_SKIP() << *reason;
  }
};

constexpr char CPU_LIST[] = "/sys/devices/system/cpu/online";

TEST_F(FaultInjection, EveryFailedReadOrWriteEndsClearly) {
  const char* ep = SANDBOX_ENTRY_POINT_PATH;
  const char* dmi = SANDBOX_TABLE_PATH;
  const auto cant_open = [](const char* path, const char* cause) {
    return report(std::string("Can't open ") + path, cause);
  };
  const auto unreadable = [](const char* path, const char* cause) {
    return report(std::string("Unable to read ") + path, cause);
  };
  // The sample machine's entry point is 24 bytes long: the first read gets
  // them all, the second finds the end.
  const char* end_of_file = "\"\", ";
  expect_clear_outcomes({
      // The firmware files: opened, their size asked, read to the end, closed.
      {{"openat", "entry_point", "EACCES", {}, ep}, Outcome::Fails, cant_open(ep, "Permission denied (os error 13)")},
      {{"openat", "entry_point", "ENOENT", {}, ep},
       Outcome::Fails,
       cant_open(ep, "No such file or directory (os error 2)")},
      {{"openat", "entry_point", "EMFILE", {}, ep}, Outcome::Fails, cant_open(ep, "Too many open files (os error 24)")},
      {{"openat", "entry_point", "ENFILE", {}, ep},
       Outcome::Fails,
       cant_open(ep, "Too many open files in system (os error 23)")},
      {{"openat", "entry_point", "ENOMEM", {}, ep},
       Outcome::Fails,
       cant_open(ep, "Cannot allocate memory (os error 12)")},
      {{"openat", "entry_point", "EINTR", {}, ep}, Outcome::SameAnswer},
      {{"openat", "DMI", "EACCES", {"-u"}, dmi}, Outcome::Fails, cant_open(dmi, "Permission denied (os error 13)")},
      {{"openat", "DMI", "EINTR", {"-u"}, dmi}, Outcome::SameAnswer},
      {{"newfstatat", "newfstatat", "ENOMEM", {}, ep},
       Outcome::Fails,
       unreadable(ep, "Cannot allocate memory (os error 12)")},
      {{"newfstatat", "newfstatat", "EOVERFLOW", {}, dmi},
       Outcome::Fails,
       unreadable(dmi, "Value too large for defined data type (os error 75)")},
      {{"read", "read", "EIO", {}, ep}, Outcome::Fails, unreadable(ep, "Input/output error (os error 5)")},
      {{"read", "read", "EINTR", {}, ep}, Outcome::SameAnswer},
      {{"read", end_of_file, "EIO", {}, ep}, Outcome::Fails, unreadable(ep, "Input/output error (os error 5)")},
      {{"read", "read", "EIO", {"-r"}, dmi}, Outcome::Fails, unreadable(dmi, "Input/output error (os error 5)")},
      {{"read", end_of_file, "EINTR", {"-r"}, dmi}, Outcome::SameAnswer},
      {{"close", "close", "EIO", {}, ep}, Outcome::SameAnswer},
      {{"close", "close", "EINTR", {"-u"}, dmi}, Outcome::SameAnswer},
      // The online CPU list: glibc counts from /proc/stat instead.
      {{"openat", "online", "EACCES", {"-c"}, CPU_LIST}, Outcome::SameAnswer},
      {{"read", "read", "EIO", {"-c"}, CPU_LIST}, Outcome::SameAnswer},
      // The set-up's look at the standard descriptors: asked again, or one
      // at a time.
      {{"poll", "events=0", "EINTR", {}}, Outcome::SameAnswer},
      {{"poll", "events=0", "ENOMEM", {}}, Outcome::SameAnswer},
      {{"poll", "events=0", "EINVAL", {"-r"}}, Outcome::SameAnswer},
      // Standard output and the log.
      {{"write", "write(1, ", "EIO", {}}, Outcome::StdoutFails, "Input/output error (os error 5)"},
      {{"write", "write(1, ", "ENOSPC", {"-u"}}, Outcome::StdoutFails, "No space left on device (os error 28)"},
      {{"write", "write(1, ", "EFBIG", {"-c"}}, Outcome::StdoutFails, "File too large (os error 27)"},
      {{"write", "system_uuid", "EPIPE", {"-r"}}, Outcome::StdoutFails, "Broken pipe (os error 32)"},
      {{"write", "PROC", "EBADF", {"-r"}}, Outcome::StdoutFails, "Bad file descriptor (os error 9)"},
      {{"write", "write(1, ", "EINTR", {"-r"}}, Outcome::SameAnswer},
      {{"write", "write(1, ", "EAGAIN", {}}, Outcome::SameAnswer},
      {{"write", "write(2, ", "EIO", {"-v"}}, Outcome::LogLineLost},
      {{"write", "write(2, ", "EINTR", {"-v", "-u"}}, Outcome::SameAnswer},
  });
}

// Root gives up root, then the right to gain privileges, then its
// capabilities. Each refusal that is not one of a user namespace's ends
// the run before the table is decoded.
TEST_F(FaultInjection, EveryRefusedPrivilegeDropEndsTheRunOrIsHarmless) {
  if (const auto& reason = user_switch_unavailable_reason()) GTEST_SKIP() << *reason;
  const char* refused = "Operation not permitted (os error 1)";
  const auto unable = [](const char* what, const char* cause) {
    return report(std::string("Unable to drop ") + what, cause);
  };
  expect_clear_outcomes({
      {{"setgroups", "setgroups", "EPERM", {}}, Outcome::Fails, unable("supplementary groups", refused)},
      {{"setgroups", "setgroups", "ENOMEM", {"-r"}},
       Outcome::Fails,
       unable("supplementary groups", "Cannot allocate memory (os error 12)")},
      {{"setresgid", "setresgid", "EPERM", {}}, Outcome::Fails, unable("the group id", refused)},
      {{"setresuid", "setresuid", "EPERM", {"-u"}}, Outcome::Fails, unable("the user id", refused)},
      {{"setresuid", "setresuid", "EAGAIN", {"-c"}},
       Outcome::Fails,
       unable("the user id", "Resource temporarily unavailable (os error 11)")},
      {{"prctl", "PR_SET_NO_NEW_PRIVS", "EINVAL", {}},
       Outcome::Fails,
       unable("the right to gain privileges", "Invalid argument (os error 22)")},
      {{"prctl", "PR_SET_DUMPABLE", "EPERM", {"-u"}},
       Outcome::Fails,
       report("Unable to make the process non-dumpable", refused)},
      // Where close_range is refused, /proc/self/fd lists what to close.
      {{"close_range", "close_range", "ENOSYS", {"-r"}}, Outcome::SameAnswer},
      // The error of an id that a user namespace does not map, here in
      // the first namespace, where uid_map shows the host's root.
      {{"setresgid", "setresgid", "EINVAL", {}}, Outcome::Fails, unable("the group id", "Invalid argument (os error 22)")},
      {{"setresuid", "setresuid", "EINVAL", {"-r"}}, Outcome::Fails, unable("the user id", "Invalid argument (os error 22)")},
      // Having left uid 0, root holds no capability to keep.
      {{"capset", "capset", "EPERM", {}}, Outcome::SameAnswer},
  });
}

}  // namespace
}  // namespace tavik::fixtures

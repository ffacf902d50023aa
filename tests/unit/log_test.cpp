// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "log/log.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <source_location>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/write_all.h"
#include "forked_child.h"
#include "log_only_in_children.h"

namespace tavik {
namespace {

using fixtures::run_in_child;
using Writes = std::vector<std::string>;

// These names appear inside the brackets that open each log line, as the other tests' expected
// lines show.
TEST(LogLevelName, NamesAreWrittenAsTheyStand) {
  const struct {
    LogLevel level;
    const char* name;
  } cases[] = {
      {LogLevel::Off, "OFF"},     {LogLevel::Error, "ERROR"}, {LogLevel::Warn, "WARN"},
      {LogLevel::Info, "INFO"},   {LogLevel::Debug, "DEBUG"}, {LogLevel::Trace, "TRACE"},
  };
  for (const auto& c : cases) EXPECT_EQ(log_level_name(c.level), c.name);
}

// The log is installed once per process, so every test that installs it
// does so in a forked child (log_only_in_children.h).
using LogInChild = fixtures::LogOnlyInChildren;

// Listed by value. enabled_levels uses each level's value as a bit position.
constexpr LogLevel ALL_LEVELS[] = {LogLevel::Off,  LogLevel::Error, LogLevel::Warn,
                                   LogLevel::Info, LogLevel::Debug, LogLevel::Trace};

// Bit n set when log_enabled holds for the level whose value is n.
int enabled_levels() {
  // Bits 0 to 5 at most, so the mask, at most 63, fits in a child's exit status and is returned
  // through it.
  int bits = 0;
  for (LogLevel level : ALL_LEVELS) {
    if (log_enabled(level)) bits |= 1 << static_cast<int>(level);
  }
  return bits;
}

void log_one_message_per_level() {
  for (LogLevel level : ALL_LEVELS) log_message(level, "at " + std::string(log_level_name(level)));
}

// Before install_log, no level is enabled, not even Off, and a call to log_message writes nothing.
TEST_F(LogInChild, NothingPassesBeforeInstall) {
  const auto run = run_in_child([] {
    log_one_message_per_level();
    return enabled_levels();
  });
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.stderr_writes, Writes{});
}

// Without -v the threshold is Warn: Error has value 1 and Warn value 2, giving bits 1 and 2, or 6.
// With -v it is Debug: bits 1 to 4, or 30. Trace and Off are never enabled.
TEST_F(LogInChild, ThresholdFollowsVerbose) {
  constexpr int ERROR_AND_WARN = 0b000110;
  constexpr int ERROR_TO_DEBUG = 0b011110;
  const struct {
    bool verbose;
    int enabled;
    Writes lines;
  } cases[] = {
      {false, ERROR_AND_WARN, {"[ERROR][tavik_serial] at ERROR\n", "[WARN][tavik_serial] at WARN\n"}},
      {true,
       ERROR_TO_DEBUG,
       {"[ERROR][tavik_serial] at ERROR\n", "[WARN][tavik_serial] at WARN\n", "[INFO][tavik_serial] at INFO\n",
        "[DEBUG][tavik_serial] at DEBUG\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verbose ? "verbose" : "not verbose");
    const auto run = run_in_child([&] {
      // 100 lies above every possible mask, so a failed install cannot be mistaken for a set of
      // enabled levels.
      if (!install_log(c.verbose)) return 100;
      log_one_message_per_level();
      return enabled_levels();
    });
    EXPECT_EQ(run.exit_status, c.enabled);
    EXPECT_EQ(run.stderr_writes, c.lines);
  }
}

// The message holds an embedded NUL, which is why the first string is built with an explicit
// length of 29, followed by 20000 more bytes.
TEST_F(LogInChild, MessageGoesOutUnchangedInOneWrite) {
  // Line breaks, format directives, escape sequences and bytes that are not
  // text reach standard error as they are, and a long line is not split.
  const std::string message = std::string("two\nlines %s %n \x1b[31m\\ \t\xff\0end", 29) + std::string(20000, 'x');
  const auto run = run_in_child([&] {
    if (!install_log(true)) return 100;
    log_message(LogLevel::Debug, message);
    return 0;
  });
  EXPECT_EQ(run.exit_status, 0);
  // Prefix, message and line feed arrive in a single write(2), not one write per part.
  ASSERT_EQ(run.stderr_writes.size(), 1U);
  EXPECT_EQ(run.stderr_writes[0], "[DEBUG][tavik_serial] " + message + "\n");
}

// The second install is refused with a non-empty message. The threshold stays at Warn from the
// first install, so only the Warn message is written.
TEST_F(LogInChild, SecondInstallFailsAndKeepsTheThreshold) {
  const auto run = run_in_child([] {
    if (!install_log(false)) return 100;
    const auto second = install_log(true);
    if (second || second.error().message().empty()) return 101;
    log_message(LogLevel::Debug, "debug after a refused install");
    log_message(LogLevel::Warn, "warn after a refused install");
    return 0;
  });
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.stderr_writes, Writes{"[WARN][tavik_serial] warn after a refused install\n"});
}

// Installs a seccomp filter that fails every write(2) to standard error of
// exactly `count` bytes with ENOSPC and lets every other call through.
// Returns false when the kernel does not allow it.
bool fail_stderr_writes_of_size(std::uint32_t count) {
  // seccomp_data holds each argument as 64 bits; the filter compares the
  // low half, which sits first on a little-endian machine.
  constexpr std::uint32_t high_half_first = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0;
  // Offsets of the low 32 bits of the fd argument and the count argument. On a big-endian machine
  // the high half comes first, so 4 is added.
  constexpr std::uint32_t fd_low = offsetof(seccomp_data, args[0]) + high_half_first;
  constexpr std::uint32_t count_low = offsetof(seccomp_data, args[2]) + high_half_first;
  // The program loads the syscall number and, if it is not write, jumps 5 to ALLOW. It then loads
  // fd and, if fd is not 2, jumps 3 to ALLOW. Next it loads count and, if count differs, jumps 1
  // to ALLOW. Otherwise it returns the ENOSPC error.
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, fd_low),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDERR_FILENO, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, count_low),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, count, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSPC),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter = {static_cast<unsigned short>(std::size(program)), program};
  // The kernel refuses a filter from a process without CAP_SYS_ADMIN unless no_new_privs is set
  // first, so the order of these two calls matters.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

// Only a write of exactly the line's size plus its line feed fails. The longer failure report
// therefore still goes out, and so does the next line.
TEST_F(LogInChild, UnwritableLineIsFollowedByTheWriteFailureReport) {
  constexpr int NO_SECCOMP = 99;
  const std::string message = "Read 31 bytes from /sys/firmware/dmi/tables/smbios_entry_point";
  const std::string line = "[DEBUG][tavik_serial] " + message;
  // Passed to log_message so that the report's file= and line= fields can be predicted here.
  const auto call_site = std::source_location::current();
  const auto run = run_in_child([&] {
    if (!install_log(true)) return 100;
    // 99 marks a kernel that refuses the filter, so the test is skipped rather than failed.
    if (!fail_stderr_writes_of_size(static_cast<std::uint32_t>(line.size() + 1))) return NO_SECCOMP;
    log_message(LogLevel::Debug, message, call_site);
    log_message(LogLevel::Debug, "the run goes on");
    return 0;
  });
  if (run.exit_status == NO_SECCOMP) GTEST_SKIP() << "seccomp filters are not allowed here";
  EXPECT_EQ(run.exit_status, 0);
  // The report names the record's level, target, message, module path, file and line, then the
  // system's text for ENOSPC. It ends without a line feed.
  EXPECT_EQ(run.stderr_writes,
            (Writes{"Error performing logging.\n"
                    "\tattempted to log: " + line + "\n"
                    "\trecord: level=DEBUG target=tavik_serial message=\"" + line + "\" module_path=tavik_serial"
                    " file=" + call_site.file_name() + " line=" + std::to_string(call_site.line()) + "\n"
                    "\tlogging error: No space left on device (os error 28)",
                    "[DEBUG][tavik_serial] the run goes on\n"}));
}

// /dev/full fails every write with ENOSPC, so both the line and the report about it fail. Both are
// dropped, and the call still returns normally.
TEST_F(LogInChild, ReportThatCannotBeWrittenEitherIsDropped) {
  const auto run = run_in_child([] {
    if (!install_log(false)) return 100;
    // Standard error is saved before being replaced, so it can be restored and the next line can
    // be checked.
    const int saved = ::dup(STDERR_FILENO);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    // 101 marks a setup failure, distinct from a failed install.
    if (saved < 0 || full < 0 || ::dup2(full, STDERR_FILENO) < 0) return 101;
    log_message(LogLevel::Error, "lost with its report");
    ::dup2(saved, STDERR_FILENO);
    // Logging works again once the real standard error is back, so one failed write leaves no
    // state behind.
    log_message(LogLevel::Error, "the run goes on");
    return 0;
  });
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.stderr_writes, Writes{"[ERROR][tavik_serial] the run goes on\n"});
}

}  // namespace
}  // namespace tavik

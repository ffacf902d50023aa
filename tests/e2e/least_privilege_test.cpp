// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The tool needs a privilege only to open the two root-only firmware files.
// Seen from outside the process: once both are read, its capability sets
// are empty, whether it runs as root or as an ordinary user through the
// file capability; and it answers as before. The program is caught at its
// first write into a standard output that is already full: after the
// reads, before it has printed anything, waiting until the test reads.

#include <sys/syscall.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capable_copy.h"
#include "online_cpus.h"
#include "process_watch.h"
#include "sandbox_fixture.h"

namespace tavik::fixtures {
namespace {

constexpr char NO_CAPABILITIES[] = "0000000000000000";

struct CapabilitySets {
  std::string inheritable;
  std::string permitted;
  std::string effective;
};

// Makes the run's standard output a full pipe and records the program's
// capability sets while it waits in its first write. `seen` stays empty
// when it never got there.
Sandbox& watch_capabilities(Sandbox& sandbox, std::optional<CapabilitySets>& seen) {
  return sandbox.with_stdout(Stream::FullPipe).while_running([&seen](pid_t pid) {
    if (!wait_until_sleeping_in(pid, {SYS_write})) return;
    seen = CapabilitySets{process_status_field(pid, "CapInh").value_or("?"),
                          process_status_field(pid, "CapPrm").value_or("?"),
                          process_status_field(pid, "CapEff").value_or("?")};
  });
}

struct ModeCase {
  std::vector<std::string> arguments;
  std::string out;
};

std::vector<ModeCase> every_reading_mode() {
  return {
      {{}, std::string(SAMPLE_SERIAL) + "\n"},
      {{"-u"}, std::string(SAMPLE_UUID_TEXT) + "\n"},
      {{"-c"}, online_cpus_line()},
      {{"-r"}, expected_vendor_report(SAMPLE_SERIAL, SAMPLE_UUID_TEXT)},
  };
}

void expect_no_capabilities(const std::optional<CapabilitySets>& seen, const std::string& context) {
  ASSERT_TRUE(seen.has_value()) << context << ": the program never waited in its first write";
  EXPECT_EQ(seen->inheritable, NO_CAPABILITIES) << context;
  EXPECT_EQ(seen->permitted, NO_CAPABILITIES) << context;
  EXPECT_EQ(seen->effective, NO_CAPABILITIES) << context;
}

class LeastPrivilege : public SandboxTest {};

TEST_F(LeastPrivilege, RootHoldsNoCapabilityOnceTheFilesAreRead) {
  if (const auto reason = system_calls_unwatchable_reason()) GTEST_SKIP() << *reason;
  for (const ModeCase& mode : every_reading_mode()) {
    const std::string context = describe(mode.arguments);
    std::optional<CapabilitySets> seen;
    Sandbox sandbox;
    sandbox.with_firmware(sample_firmware());
    const auto run = watch_capabilities(sandbox, seen).run(tool(mode.arguments));
    expect_no_capabilities(seen, context);
    EXPECT_EQ(run.out, mode.out) << context << run;
    EXPECT_EQ(run.err, "") << context << run;
    EXPECT_EQ(run.status, 0) << context << run;
  }

  // -V reads nothing and so keeps what it was started with: the watch does
  // see capabilities where there are some.
  std::optional<CapabilitySets> seen;
  Sandbox sandbox;
  const auto version = watch_capabilities(sandbox, seen).run(tool({"-V"}));
  ASSERT_TRUE(seen.has_value()) << version;
  EXPECT_NE(seen->effective, NO_CAPABILITIES) << version;
  EXPECT_EQ(version.status, 0) << version;
}

// Runs as an unprivileged user, as on a real machine.
class LeastPrivilegeAsUser : public LeastPrivilege {
 protected:
  void SetUp() override {
    LeastPrivilege::SetUp();
    if (IsSkipped()) return;
    if (const auto& reason = user_switch_unavailable_reason()) GTEST_SKIP() << *reason;
  }
};

TEST_F(LeastPrivilegeAsUser, FileCapabilityIsGoneOnceTheFilesAreRead) {
  const CapableCopy copy("cap_dac_read_search=ep");
  if (!copy.unavailable_reason().empty()) GTEST_SKIP() << copy.unavailable_reason();
  ASSERT_EQ(copy.failure(), "");

  for (const ModeCase& mode : every_reading_mode()) {
    const std::string context = describe(mode.arguments);
    std::optional<CapabilitySets> seen;
    Sandbox sandbox;
    sandbox.with_firmware(sample_firmware())
        .with_mode(TableFile::EntryPoint, 0400)
        .with_mode(TableFile::Table, 0400)
        .as_user(NOBODY_UID, NOBODY_GID);
    const auto argv = copy.run_by_path(sandbox, mode.arguments);
    const auto run = watch_capabilities(sandbox, seen).run(argv);
    expect_no_capabilities(seen, context);
    EXPECT_EQ(run.out, mode.out) << context << run;
    EXPECT_EQ(run.err, "") << context << run;
    EXPECT_EQ(run.status, 0) << context << run;
  }
}

// Dropping what one does not hold always succeeds: an ordinary user who
// may read the tables gets root's answers, and the version line and the
// usage need no privilege at all.
TEST_F(LeastPrivilegeAsUser, AnOrdinaryUserNeedsNoPrivilegeToDrop) {
  for (const ModeCase& mode : every_reading_mode()) {
    const auto run =
        Sandbox().with_firmware(sample_firmware()).as_user(NOBODY_UID, NOBODY_GID).run(tool(mode.arguments));
    EXPECT_EQ(run.out, mode.out) << describe(mode.arguments) << run;
    EXPECT_EQ(run.err, "") << describe(mode.arguments) << run;
    EXPECT_EQ(run.status, 0) << describe(mode.arguments) << run;
  }
  const auto version = Sandbox().as_user(NOBODY_UID, NOBODY_GID).run(tool({"-V"}));
  EXPECT_TRUE(version.out.starts_with("tavik-serial 1.5.3 ")) << version;
  EXPECT_EQ(version.status, 0) << version;
  const auto usage = Sandbox().as_user(NOBODY_UID, NOBODY_GID).run(tool({"--help"}));
  EXPECT_TRUE(usage.out.starts_with("Usage: tavik-serial")) << usage;
  EXPECT_EQ(usage.status, 0) << usage;
}

}  // namespace
}  // namespace tavik::fixtures

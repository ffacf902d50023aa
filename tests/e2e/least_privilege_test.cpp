// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The tool needs a privilege only to open the two root-only firmware files.
// Seen from outside the process: once both are read, its capability sets
// are empty, whether it runs as root or as an ordinary user through the
// file capability, no exec can give it anything back, and a root run is
// root no longer; and it answers as before. The program is caught at its
// first write into a standard output that is already full: after the
// reads, before it has printed anything, waiting until the test reads.

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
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
// The four ids of a status line (real, effective, saved, file system) of
// "nobody" and "nogroup", which a root run takes.
constexpr char NOBODY_IDS[] = "65534\t65534\t65534\t65534";

// What /proc/PID/status says of the program's privileges.
struct Credentials {
  std::string uid;
  std::string gid;
  std::string groups;
  std::string no_new_privs;
  std::string inheritable;
  std::string permitted;
  std::string effective;
  std::string ambient;
};

Credentials credentials_of(pid_t pid) {
  const auto field = [pid](const char* name) { return process_status_field(pid, name).value_or("?"); };
  return Credentials{field("Uid"),    field("Gid"),    field("Groups"), field("NoNewPrivs"),
                     field("CapInh"), field("CapPrm"), field("CapEff"), field("CapAmb")};
}

// Makes the run's standard output a full pipe and records the program's
// credentials while it waits in its first write. `seen` stays empty when
// it never got there.
Sandbox& watch_capabilities(Sandbox& sandbox, std::optional<Credentials>& seen) {
  return sandbox.with_stdout(Stream::FullPipe).while_running([&seen](pid_t pid) {
    if (!wait_until_sleeping_in(pid, {SYS_write})) return;
    seen = credentials_of(pid);
  });
}

// "id\tid\tid\tid", as a status line shows one id in all four places.
std::string four_times(unsigned id) {
  const std::string text = std::to_string(id);
  return text + "\t" + text + "\t" + text + "\t" + text;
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

// Every set empty, and no exec could fill one again.
void expect_no_capabilities(const std::optional<Credentials>& seen, const std::string& context) {
  ASSERT_TRUE(seen.has_value()) << context << ": the program never waited in its first write";
  EXPECT_EQ(seen->inheritable, NO_CAPABILITIES) << context;
  EXPECT_EQ(seen->permitted, NO_CAPABILITIES) << context;
  EXPECT_EQ(seen->effective, NO_CAPABILITIES) << context;
  EXPECT_EQ(seen->ambient, NO_CAPABILITIES) << context;
  EXPECT_EQ(seen->no_new_privs, "1") << context;
}

void expect_ids(const std::optional<Credentials>& seen, const std::string& uid, const std::string& gid,
                const std::string& groups, const std::string& context) {
  ASSERT_TRUE(seen.has_value()) << context << ": the program never waited in its first write";
  EXPECT_EQ(seen->uid, uid) << context;
  EXPECT_EQ(seen->gid, gid) << context;
  EXPECT_EQ(seen->groups, groups) << context;
}

struct ExpectedIds {
  std::string uid;
  std::string gid;
  std::string groups;
};

// Runs every reading mode in a sandbox that `prepare` sets up (it returns
// the command line to run), watching the program in its first write: each
// gives its usual answer, with no capability left and, where given, these
// ids.
void expect_every_mode_answers_without_privilege(
    const std::function<std::vector<std::string>(Sandbox&, const ModeCase&)>& prepare,
    const std::optional<ExpectedIds>& ids) {
  for (const ModeCase& mode : every_reading_mode()) {
    const std::string context = describe(mode.arguments);
    std::optional<Credentials> seen;
    Sandbox sandbox;
    sandbox.with_firmware(sample_firmware());
    const auto argv = prepare(sandbox, mode);
    const auto run = watch_capabilities(sandbox, seen).run(argv);
    expect_no_capabilities(seen, context);
    if (ids) expect_ids(seen, ids->uid, ids->gid, ids->groups, context);
    EXPECT_EQ(run.out, mode.out) << context << run;
    EXPECT_EQ(run.err, "") << context << run;
    EXPECT_EQ(run.status, 0) << context << run;
  }
}

class LeastPrivilege : public SandboxTest {};

// Root also leaves uid 0, and its groups, for the ids of "nobody" without
// any group: uid 0 owns root's files whatever its capabilities. (As an
// ordinary user the sandbox makes the run root of a user namespace, which
// is the next test.)
TEST_F(LeastPrivilege, RootHoldsNoCapabilityOnceTheFilesAreRead) {
  if (const auto reason = system_calls_unwatchable_reason()) GTEST_SKIP() << *reason;
  const bool host_root = !user_switch_unavailable_reason().has_value();
  expect_every_mode_answers_without_privilege(
      [host_root](Sandbox& sandbox, const ModeCase& mode) {
        if (host_root) sandbox.with_groups({0, 4});  // root and adm, as sudo may leave them
        return tool(mode.arguments);
      },
      host_root ? std::optional(ExpectedIds{NOBODY_IDS, NOBODY_IDS, ""}) : std::nullopt);

  // -V reads nothing and so keeps what it was started with: the watch does
  // see capabilities where there are some.
  std::optional<Credentials> seen;
  Sandbox sandbox;
  const auto version = watch_capabilities(sandbox, seen).run(tool({"-V"}));
  ASSERT_TRUE(seen.has_value()) << version;
  EXPECT_NE(seen->effective, NO_CAPABILITIES) << version;
  EXPECT_EQ(version.status, 0) << version;
}

// Root of a user namespace that maps root alone, as in a rootless
// container: no other id exists there and the namespace locks the
// supplementary groups, so the run keeps its ids, which are not the host's
// root, and still gives up every capability.
TEST_F(LeastPrivilege, RootOfAUserNamespaceKeepsItsIdsAndHoldsNothing) {
  if (const auto reason = system_calls_unwatchable_reason()) GTEST_SKIP() << *reason;
  if (const auto problem = Sandbox().in_user_namespace().probe()) GTEST_SKIP() << *problem;
  // Seen from here, the namespace's root is this process's own user.
  const std::string own_groups = process_status_field(::getpid(), "Groups").value_or("?");
  expect_every_mode_answers_without_privilege(
      [](Sandbox& sandbox, const ModeCase& mode) {
        sandbox.in_user_namespace();
        return tool(mode.arguments);
      },
      ExpectedIds{four_times(::geteuid()), four_times(::getegid()), own_groups});
}

// Root started without any capability, as a container run with every
// capability dropped: it still reads root's 0400 tables, as their owner,
// but cannot change its ids. It keeps uid 0, with no capability and
// no_new_privs, so nothing can give it one back; the answer is the same.
TEST_F(LeastPrivilege, RootWithoutCapabilitiesKeepsUidZeroAndHoldsNothing) {
  if (const auto reason = system_calls_unwatchable_reason()) GTEST_SKIP() << *reason;
  if (const auto& reason = user_switch_unavailable_reason()) GTEST_SKIP() << *reason;
  expect_every_mode_answers_without_privilege(
      [](Sandbox& sandbox, const ModeCase& mode) {
        sandbox.with_mode(TableFile::EntryPoint, 0400)
            .with_mode(TableFile::Table, 0400)
            .with_groups({0})
            .with_every_capability_dropped();
        return tool(mode.arguments);
      },
      // The status line ends each group with a space.
      ExpectedIds{four_times(0), four_times(0), "0 "});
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

  expect_every_mode_answers_without_privilege(
      [&copy](Sandbox& sandbox, const ModeCase& mode) {
        sandbox.with_mode(TableFile::EntryPoint, 0400)
            .with_mode(TableFile::Table, 0400)
            .as_user(NOBODY_UID, NOBODY_GID);
        return copy.run_by_path(sandbox, mode.arguments);
      },
      ExpectedIds{NOBODY_IDS, NOBODY_IDS, ""});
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

// Emptying the capability sets can be refused only by a filter on the call
// itself. A run that still holds a capability then stops, rather than
// decode the table with it; root that has left uid 0 holds none any more,
// and goes on.
TEST_F(LeastPrivilegeAsUser, RefusedCapsetEndsTheRunOnlyWhileACapabilityIsHeld) {
  const CapableCopy copy("cap_dac_read_search=ep");
  if (!copy.unavailable_reason().empty()) GTEST_SKIP() << copy.unavailable_reason();
  ASSERT_EQ(copy.failure(), "");

  Sandbox capable_nobody;
  capable_nobody.with_firmware(sample_firmware())
      .with_mode(TableFile::EntryPoint, 0400)
      .with_mode(TableFile::Table, 0400)
      .as_user(NOBODY_UID, NOBODY_GID);
  const auto capable_argv = copy.run_by_path(capable_nobody, {});

  const std::string refused =
      "Error: Unable to drop capabilities\n\nCaused by:\n    Operation not permitted (os error 1)\n";
  struct Case {
    const char* who;
    Sandbox sandbox;
    std::vector<std::string> argv;
    std::string out;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"root", Sandbox().with_firmware(sample_firmware()), tool({}), std::string(SAMPLE_SERIAL) + "\n", "", 0},
      {"root of a user namespace", Sandbox().with_firmware(sample_firmware()).in_user_namespace(), tool({}), "",
       refused, 1},
      {"nobody with the file capability", capable_nobody, capable_argv, "", refused, 1},
  };
  for (const Case& c : cases) {
    const auto run = Sandbox(c.sandbox).with_refused_system_call(SYS_capset, EPERM).run(c.argv);
    EXPECT_EQ(run.out, c.out) << c.who << run;
    EXPECT_EQ(run.err, c.err) << c.who << run;
    EXPECT_EQ(run.status, c.status) << c.who << run;
  }
}

}  // namespace
}  // namespace tavik::fixtures

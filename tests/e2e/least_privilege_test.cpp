// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The tool needs a privilege only to open the two root-only firmware files.
// Seen from outside the process, whoever starts it and however: once both
// are read it holds no capability and no descriptor it did not open, no
// exec can give it anything back, no other user can read its memory, and
// a root run is the host's root no longer; or it refuses to decode with
// the "Unable to ..." report of what it could not give up. A run that
// answers is caught at its first write into a standard output that is
// already full: after the reads, before it has printed anything, waiting
// until the test reads.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capable_copy.h"
#include "forked_child.h"
#include "online_cpus.h"
#include "process_watch.h"
#include "sandbox_fixture.h"

namespace tavik::fixtures {
namespace {

constexpr char NO_CAPABILITIES[] = "0000000000000000";
// A user of a login, with no rights to anything of root's.
constexpr uid_t LOGIN_UID = 1000;
constexpr gid_t LOGIN_GID = 1000;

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

// The numbers of the process's open descriptors, in order: "0 1 2".
std::string open_descriptors(pid_t pid) {
  std::vector<int> numbers;
  const std::string path = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* listing = ::opendir(path.c_str())) {
    while (const dirent* entry = ::readdir(listing)) {
      if (entry->d_name[0] != '.') numbers.push_back(std::stoi(entry->d_name));
    }
    ::closedir(listing);
  }
  std::sort(numbers.begin(), numbers.end());
  std::string text;
  for (const int fd : numbers) text += (text.empty() ? "" : " ") + std::to_string(fd);
  return text;
}

// Whether a process of this user, with no group and no capability, may
// open the program's memory: "readable" or "refused".
std::string memory_as_seen_by(uid_t uid, pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/mem";
  const ChildRun probe = run_in_child([&path, uid] {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0) {
      return 2;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 ? 0 : 1;
  });
  if (probe.exit_status == 0) return "readable";
  if (probe.exit_status == 1) return "refused";
  return "the probe as uid " + std::to_string(uid) + " could not start";
}

// What the program shows while it waits in its first write. Whether
// another user may open its memory is asked only by a root test process,
// which alone can take that user's ids.
struct Seen {
  Credentials credentials;
  std::string descriptors;
  std::string standard_input;
  std::optional<std::string> memory;
};

// What descriptor 0 of the process is open on.
std::string standard_input_of(pid_t pid) {
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/0";
  char target[4096];
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  return length < 0 ? "?" : std::string(target, static_cast<std::size_t>(length));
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

std::string refusal(const std::string& message, const std::string& cause) {
  return "Error: " + message + "\n\nCaused by:\n    " + cause + "\n";
}
std::string refusal(const std::string& message) { return "Error: " + message + "\n"; }
constexpr char NOT_PERMITTED[] = "Operation not permitted (os error 1)";
constexpr char INVALID[] = "Invalid argument (os error 22)";
constexpr char NOT_IMPLEMENTED[] = "Function not implemented (os error 38)";
constexpr char NO_UNPRIVILEGED_ID[] =
    "Unable to drop root: the user namespace maps no id onto an unprivileged user outside it";

// The ids a run that answers decodes with. The status line ends each
// group with a space.
struct Answers {
  unsigned uid;
  unsigned gid;
  std::string groups;
};

// One way to start the tool. `start` sets up the sandbox (which already
// holds the sample tables, mode 0444) and returns the command line that
// runs the tool with `arguments`; `prober` is a user other than root who
// must not be able to read the running program's memory. The row expects
// either the answers, with these ids and nothing else held, or the report.
struct Situation {
  std::string name;
  std::function<std::vector<std::string>(Sandbox&, const std::vector<std::string>& arguments)> start;
  std::optional<Answers> answers;
  std::string report;
  uid_t prober = NOBODY_UID;
  // Why this build cannot run the row, or empty.
  std::string unavailable;
};

// A sanitizer's runtime reads /proc for itself and ends a run that finds
// it hidden with a fatal error of its own. LeakSanitizer's check at exit
// makes the process dumpable again to trace it, and ends with an error of
// its own where that is refused.
#if defined(__SANITIZE_ADDRESS__)
constexpr char NEEDS_NO_PROC[] = "the sanitizer runtimes cannot run without /proc";
constexpr char NEEDS_NO_DUMPABLE[] = "LeakSanitizer cannot check leaks where PR_SET_DUMPABLE is refused";
#else
constexpr char NEEDS_NO_PROC[] = "";
constexpr char NEEDS_NO_DUMPABLE[] = "";
#endif

// Runs the situation in every reading mode.
void expect_situation(const Situation& situation, bool host_root) {
  if (!situation.unavailable.empty()) {
    std::printf("[ SKIPPED  ] %s: %s\n", situation.name.c_str(), situation.unavailable.c_str());
    return;
  }
  for (const ModeCase& mode : every_reading_mode()) {
    const std::string context = situation.name + ", " + describe(mode.arguments);
    Sandbox sandbox;
    sandbox.with_firmware(sample_firmware());
    const auto argv = situation.start(sandbox, mode.arguments);
    if (!situation.answers) {
      const auto run = sandbox.run(argv);
      EXPECT_EQ(run.out, "") << context << run;
      EXPECT_EQ(run.err, situation.report) << context << run;
      EXPECT_EQ(run.status, 1) << context << run;
      continue;
    }
    std::optional<Seen> seen;
    const auto run = sandbox.with_stdout(Stream::FullPipe)
                         .while_running([&](pid_t pid) {
                           const auto program = wait_until_sleeping_in(pid, {SYS_write});
                           if (!program) return;
                           seen = Seen{credentials_of(*program), open_descriptors(*program),
                                       standard_input_of(*program), std::nullopt};
                           if (host_root) seen->memory = memory_as_seen_by(situation.prober, *program);
                         })
                         .run(argv);
    EXPECT_EQ(run.out, mode.out) << context << run;
    EXPECT_EQ(run.err, "") << context << run;
    EXPECT_EQ(run.status, 0) << context << run;
    ASSERT_TRUE(seen.has_value()) << context << ": the program never waited in its first write" << run;
    const Answers& ids = *situation.answers;
    EXPECT_EQ(seen->credentials.uid, four_times(ids.uid)) << context;
    EXPECT_EQ(seen->credentials.gid, four_times(ids.gid)) << context;
    EXPECT_EQ(seen->credentials.groups, ids.groups) << context;
    EXPECT_EQ(seen->credentials.inheritable, NO_CAPABILITIES) << context;
    EXPECT_EQ(seen->credentials.permitted, NO_CAPABILITIES) << context;
    EXPECT_EQ(seen->credentials.effective, NO_CAPABILITIES) << context;
    EXPECT_EQ(seen->credentials.ambient, NO_CAPABILITIES) << context;
    EXPECT_EQ(seen->credentials.no_new_privs, "1") << context;
    EXPECT_EQ(seen->descriptors, "0 1 2") << context;
    // The sandbox starts every run on /dev/null; a privileged run puts it
    // back where its caller handed it anything else.
    EXPECT_EQ(seen->standard_input, "/dev/null") << context;
    if (host_root) {
      EXPECT_EQ(seen->memory, "refused") << context << ": memory opened by uid " << situation.prober;
    }
  }
}

// A wrapper program in the sandbox that ends by executing `copy` with the
// tool's arguments.
std::vector<std::string> through(Sandbox& sandbox, std::vector<std::string> wrapper, const CapableCopy& copy,
                                 const std::vector<std::string>& arguments) {
  sandbox.with_program(wrapper.front());
  wrapper.front() = wrapper.front().substr(wrapper.front().rfind('/') + 1);
  wrapper.push_back(copy.path());
  wrapper.insert(wrapper.end(), arguments.begin(), arguments.end());
  return wrapper;
}

// As a shell would run `script` and then the copy: "$0" is the copy.
std::vector<std::string> through_shell(Sandbox& sandbox, const std::string& script, const CapableCopy& copy,
                                       const std::vector<std::string>& arguments) {
  return through(sandbox, {"/bin/sh", "-c", script + "; exec \"$0\" \"$@\""}, copy, arguments);
}

const std::vector<std::string> LOGIN_USER = {"/usr/bin/setpriv", "--reuid=1000", "--regid=1000", "--clear-groups"};

std::vector<std::string> as_login_user(std::vector<std::string> then) {
  std::vector<std::string> argv = LOGIN_USER;
  argv.insert(argv.end(), then.begin(), then.end());
  return argv;
}

constexpr char BUBBLEWRAP[] = "/usr/bin/bwrap";

// bubblewrap's sandbox of a user namespace of its own that holds the
// whole file system, with a /dev and a /proc of its own, started as the
// given user: `--uid ID`, the id it shows inside, where one is given.
std::vector<std::string> through_bubblewrap(std::vector<std::string> user, const std::string& inside_id) {
  std::vector<std::string> sandbox = {BUBBLEWRAP, "--unshare-user"};
  if (!inside_id.empty()) sandbox.insert(sandbox.end(), {"--uid", inside_id, "--gid", inside_id});
  sandbox.insert(sandbox.end(), {"--bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--"});
  user.insert(user.end(), sandbox.begin(), sandbox.end());
  return user;
}

// Why uid 1000 cannot make a user namespace of its own here (a kernel or
// security module that forbids unprivileged ones), or empty. Asked once.
const std::string& rootless_namespaces_unavailable() {
  static const std::string reason = [] {
    const auto tried = Sandbox()
                           .with_program(LOGIN_USER.front())
                           .run(as_login_user({"/usr/bin/unshare", "--user", "--map-root-user", "--", "/bin/true"}));
    if (tried.status == 0) return std::string();
    return "uid 1000 cannot make a user namespace here: " + tried.err;
  }();
  return reason;
}

// Why bubblewrap cannot be run here, or empty.
std::string bubblewrap_unavailable() {
  if (::access(BUBBLEWRAP, X_OK) == 0) return {};
  return std::string(BUBBLEWRAP) + " is not installed (Debian's package bubblewrap)";
}

std::vector<Situation> situations(const CapableCopy& plain, const CapableCopy& capable, bool host_root) {
  const auto root_only_tables = [](Sandbox& sandbox) -> Sandbox& {
    return sandbox.with_mode(TableFile::EntryPoint, 0400).with_mode(TableFile::Table, 0400);
  };
  // The sandbox's own user namespace maps root alone onto the test
  // process's user: for an ordinary user that is a rootless container,
  // for the host's root a namespace whose root is the host's.
  const uid_t own_uid = ::geteuid();
  const gid_t own_gid = ::getegid();
  const std::string own_groups = process_status_field(::getpid(), "Groups").value_or("?");
  const auto own_namespace = [](Sandbox& sandbox, const std::vector<std::string>& arguments) {
    sandbox.in_user_namespace();
    return tool(arguments);
  };
  // Root handing over a root-owned file open for writing on descriptor 7,
  // close_range refused, and an empty tmpfs mounted over `mount_point` (a
  // shell's path: $$ is the tool's pid) in a mount namespace of its own.
  const auto descriptor_7_under_tmpfs = [&plain](std::string mount_point) {
    return [&plain, mount_point](Sandbox& sandbox, const std::vector<std::string>& arguments) {
      sandbox.with_refused_system_call(SYS_close_range, ENOSYS);
      return through(sandbox,
                     {"/usr/bin/unshare", "--mount", "--", "/bin/sh", "-c",
                      "mount -t tmpfs none " + mount_point + "; exec 7<>" + std::string(SANDBOX_TABLE_PATH) +
                          "; exec \"$0\" \"$@\""},
                     plain, arguments);
    };
  };
  std::vector<Situation> rows = {
      {"root of a user namespace of the test's own user", own_namespace,
       host_root ? std::nullopt : std::optional(Answers{own_uid, own_gid, own_groups}),
       refusal(NO_UNPRIVILEGED_ID)},
      {"the same with capset refused",
       [own_namespace](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         sandbox.with_refused_system_call(SYS_capset, EPERM);
         return own_namespace(sandbox, arguments);
       },
       std::nullopt,
       host_root ? refusal(NO_UNPRIVILEGED_ID) : refusal("Unable to drop capabilities", NOT_PERMITTED)},
  };
  if (!host_root) return rows;

  const std::vector<Situation> root_rows = {
      {"root with root's groups, as sudo leaves it",
       [](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         sandbox.with_groups({0, 4});
         return tool(arguments);
       },
       Answers{NOBODY_UID, NOBODY_GID, ""}},
      {"root holding no capability, as a container run with every one dropped",
       [root_only_tables](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         root_only_tables(sandbox).with_groups({0}).with_every_capability_dropped();
         return tool(arguments);
       },
       Answers{0, 0, "0 "}},
      {"root holding CAP_SETUID but not CAP_SETGID, groups 4, 6 and 27",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         return through(sandbox, {"/usr/bin/setpriv", "--groups=4,6,27", "--bounding-set=-setgid", "--"}, plain,
                        arguments);
       },
       std::nullopt, refusal("Unable to drop supplementary groups", NOT_PERMITTED)},
      {"root holding CAP_SETGID but not CAP_SETUID",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         return through(sandbox, {"/usr/bin/setpriv", "--bounding-set=-setuid", "--"}, plain, arguments);
       },
       std::nullopt, refusal("Unable to drop the user id", NOT_PERMITTED)},
      {"a real uid 0 with effective uid 1000, CAP_SETUID permitted but not effective",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         return through(sandbox, {"/usr/bin/setpriv", "--ruid=0", "--euid=1000", "--"}, plain, arguments);
       },
       Answers{NOBODY_UID, NOBODY_GID, ""}},
      {"root of an unshare --user --map-root-user of its own",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         return through(sandbox, {"/usr/bin/unshare", "--user", "--map-root-user", "--"}, plain, arguments);
       },
       std::nullopt, refusal(NO_UNPRIVILEGED_ID)},
      {"root in a user namespace that maps nothing (a bare unshare --user)",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         return through(sandbox, {"/usr/bin/unshare", "--user", "--"}, plain, arguments);
       },
       std::nullopt, refusal(NO_UNPRIVILEGED_ID)},
      {"root seen as uid 1000 of a namespace that maps it alone (as bubblewrap --uid 1000 starts it)",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         return through(sandbox, {"/usr/bin/unshare", "--user", "--map-user=1000", "--map-group=1000", "--"}, plain,
                        arguments);
       },
       std::nullopt, refusal(NO_UNPRIVILEGED_ID)},
      {"root seen as uid 1000 of bubblewrap's namespace (bwrap --unshare-user --uid 1000)",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         return through(sandbox, through_bubblewrap({}, "1000"), plain, arguments);
       },
       std::nullopt, refusal(NO_UNPRIVILEGED_ID), NOBODY_UID, bubblewrap_unavailable()},
      {"root of a namespace of uid 1000 that maps nobody onto the outside root",
       [](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         const std::string map = "0 1000 1\n65534 0 1\n";
         sandbox.in_user_namespace({map, map, "allow", 0, 0});
         return tool(arguments);
       },
       Answers{LOGIN_UID, LOGIN_GID, ""}},
      {"uid and gid 65534 of a namespace mapping 0-65535 onto 100000 up, as rootless containers do",
       [](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         const std::string map = "0 100000 65536\n";
         sandbox.in_user_namespace({map, map, "allow", NOBODY_UID, NOBODY_GID});
         return tool(arguments);
       },
       Answers{100000 + NOBODY_UID, 100000 + NOBODY_GID, ""}},
      {"root's groups 0, 6 and 27 kept by a namespace that denies setgroups, as its uid 1000",
       [](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         const std::string map = "1000 1000 1\n";
         sandbox.with_groups({0, 6, 27}).in_user_namespace({map, map, "deny", 1000, 1000});
         return tool(arguments);
       },
       std::nullopt, refusal("Unable to drop supplementary groups", NOT_PERMITTED)},
      {"root of a namespace mapping root onto root, allowing setgroups, its maps forged on a tmpfs over /proc",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         // Every file the tool may ask, as a namespace of uid 1000 would
         // show them, on a file system that is not procfs.
         const std::string forged =
             "mount -t tmpfs none /proc; mkdir /proc/self; cd /proc/self; "
             "printf 'Name:\\tsh\\nNSpid:\\t%s\\n' $$ >status; echo '0 1000 1' >uid_map; "
             "echo '0 1000 1' >gid_map; echo allow >setgroups; cd /; exec \"$0\" \"$@\"";
         sandbox.in_user_namespace({"0 0 1\n", "0 0 1\n", "allow", 0, 0});
         return through(sandbox, {"/usr/bin/unshare", "--mount", "--", "/bin/sh", "-c", forged}, plain, arguments);
       },
       std::nullopt, refusal("Unable to drop the group id", INVALID), NOBODY_UID, NEEDS_NO_PROC},
      {"root in the first namespace, setresgid answering EINVAL",
       [](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         sandbox.with_refused_system_call(SYS_setresgid, EINVAL);
         return tool(arguments);
       },
       std::nullopt, refusal("Unable to drop the group id", INVALID)},
      {"root in the first namespace, setresuid answering EINVAL",
       [](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         sandbox.with_refused_system_call(SYS_setresuid, EINVAL);
         return tool(arguments);
       },
       std::nullopt, refusal("Unable to drop the user id", INVALID)},
      {"root with capset refused",
       [](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         sandbox.with_refused_system_call(SYS_capset, EPERM);
         return tool(arguments);
       },
       Answers{NOBODY_UID, NOBODY_GID, ""}},
      {"root handed a root-owned file open for writing on descriptor 7",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         return through_shell(sandbox, "exec 7<>" + std::string(SANDBOX_TABLE_PATH), plain, arguments);
       },
       Answers{NOBODY_UID, NOBODY_GID, ""}},
      {"the same where close_range is refused (as by an older container profile)",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         sandbox.with_refused_system_call(SYS_close_range, ENOSYS);
         return through_shell(sandbox, "exec 7<>" + std::string(SANDBOX_TABLE_PATH), plain, arguments);
       },
       Answers{NOBODY_UID, NOBODY_GID, ""}},
      {"the same where close_range and getdents64 are refused (a filter)",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         sandbox.with_refused_system_call(SYS_close_range, ENOSYS).with_refused_system_call(SYS_getdents64, EPERM);
         return through_shell(sandbox, "exec 7<>" + std::string(SANDBOX_TABLE_PATH), plain, arguments);
       },
       std::nullopt, refusal("Unable to close inherited descriptors", NOT_IMPLEMENTED)},
      {"the same where close_range is refused and an empty tmpfs lies over /proc/self/fd",
       descriptor_7_under_tmpfs("/proc/$$/fd"), std::nullopt,
       refusal("Unable to close inherited descriptors", NOT_IMPLEMENTED)},
      {"root handed a root-only file on standard input",
       [&plain, root_only_tables](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         root_only_tables(sandbox);
         return through_shell(sandbox, "exec 0<" + std::string(SANDBOX_TABLE_PATH), plain, arguments);
       },
       Answers{NOBODY_UID, NOBODY_GID, ""}},
      {"the same where close_range is refused and /proc is a tmpfs", descriptor_7_under_tmpfs("/proc"), std::nullopt,
       refusal("Unable to close inherited descriptors", NOT_IMPLEMENTED),
       NOBODY_UID, NEEDS_NO_PROC},
      {"root of a rootless container (unshare --user --map-root-user by uid 1000)",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         return through(sandbox, as_login_user({"/usr/bin/unshare", "--user", "--map-root-user", "--"}), plain,
                        arguments);
       },
       Answers{LOGIN_UID, LOGIN_GID, ""}, "", NOBODY_UID, rootless_namespaces_unavailable()},
      {"root of a rootless container whose /proc is a tmpfs",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         auto wrapper = as_login_user({"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "--",
                                       "/bin/sh", "-c", "mount -t tmpfs none /proc; exec \"$0\" \"$@\""});
         return through(sandbox, wrapper, plain, arguments);
       },
       std::nullopt, refusal("Unable to drop supplementary groups", NOT_PERMITTED), NOBODY_UID,
       rootless_namespaces_unavailable().empty() ? NEEDS_NO_PROC : rootless_namespaces_unavailable()},
      {"uid 1000 in a bubblewrap sandbox of its own, on tables it may read",
       [&plain](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         return through(sandbox, through_bubblewrap(LOGIN_USER, ""), plain, arguments);
       },
       Answers{LOGIN_UID, LOGIN_GID, ""}, "", NOBODY_UID,
       bubblewrap_unavailable().empty() ? rootless_namespaces_unavailable() : bubblewrap_unavailable()},
      {"an ordinary user who may read the tables",
       [](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         sandbox.as_user(NOBODY_UID, NOBODY_GID);
         return tool(arguments);
       },
       Answers{NOBODY_UID, NOBODY_GID, ""}},
      {"nobody through the file capability",
       [&capable, root_only_tables](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         root_only_tables(sandbox).as_user(NOBODY_UID, NOBODY_GID);
         return capable.run_by_path(sandbox, arguments);
       },
       Answers{NOBODY_UID, NOBODY_GID, ""}},
      {"nobody through the file capability, capset refused",
       [&capable, root_only_tables](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         root_only_tables(sandbox).as_user(NOBODY_UID, NOBODY_GID).with_refused_system_call(SYS_capset, EPERM);
         return capable.run_by_path(sandbox, arguments);
       },
       std::nullopt, refusal("Unable to drop capabilities", NOT_PERMITTED)},
      {"nobody through the file capability, PR_SET_DUMPABLE refused",
       [&capable, root_only_tables](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         root_only_tables(sandbox)
             .as_user(NOBODY_UID, NOBODY_GID)
             .with_refused_system_call(SYS_prctl, PR_SET_DUMPABLE, EPERM);
         return capable.run_by_path(sandbox, arguments);
       },
       std::nullopt, refusal("Unable to make the process non-dumpable", NOT_PERMITTED), NOBODY_UID, NEEDS_NO_DUMPABLE},
      {"nobody through the file capability, PR_SET_NO_NEW_PRIVS refused",
       [&capable, root_only_tables](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         root_only_tables(sandbox)
             .as_user(NOBODY_UID, NOBODY_GID)
             .with_refused_system_call(SYS_prctl, PR_SET_NO_NEW_PRIVS, EPERM);
         return capable.run_by_path(sandbox, arguments);
       },
       std::nullopt, refusal("Unable to drop the right to gain privileges", NOT_PERMITTED)},
      {"uid 1000 with CAP_DAC_READ_SEARCH in its ambient set",
       [&plain, root_only_tables](Sandbox& sandbox, const std::vector<std::string>& arguments) {
         root_only_tables(sandbox);
         return through(sandbox,
                        as_login_user({"--inh-caps=+dac_read_search", "--ambient-caps=+dac_read_search", "--"}),
                        plain, arguments);
       },
       Answers{LOGIN_UID, LOGIN_GID, ""}, "", LOGIN_UID},
  };
  rows.insert(rows.end(), root_rows.begin(), root_rows.end());
  return rows;
}

class LeastPrivilege : public SandboxTest {};

// Each way of starting the tool either answers with no privilege left, or
// refuses.
TEST_F(LeastPrivilege, EverySituationDropsAllOrRefuses) {
  if (const auto reason = system_calls_unwatchable_reason()) GTEST_SKIP() << *reason;
  const bool host_root = !user_switch_unavailable_reason().has_value();
  const CapableCopy plain("");
  ASSERT_EQ(plain.failure(), "");
  const CapableCopy capable("cap_dac_read_search=ep");
  if (host_root && !capable.unavailable_reason().empty()) GTEST_SKIP() << capable.unavailable_reason();
  ASSERT_EQ(capable.failure(), "");
  if (!host_root) {
    std::printf("[ INFO     ] only the user namespace rows: %s\n", user_switch_unavailable_reason()->c_str());
  }
  for (const Situation& situation : situations(plain, capable, host_root)) expect_situation(situation, host_root);
}

// -V reads nothing and so keeps what it was started with: the watch does
// see capabilities where there are some.
TEST_F(LeastPrivilege, TheVersionLineKeepsWhatItWasGiven) {
  if (const auto reason = system_calls_unwatchable_reason()) GTEST_SKIP() << *reason;
  std::optional<Credentials> seen;
  const auto version = Sandbox()
                           .with_stdout(Stream::FullPipe)
                           .while_running([&seen](pid_t pid) {
                             if (const auto program = wait_until_sleeping_in(pid, {SYS_write})) {
                               seen = credentials_of(*program);
                             }
                           })
                           .run(tool({"-V"}));
  ASSERT_TRUE(seen.has_value()) << version;
  EXPECT_NE(seen->effective, NO_CAPABILITIES) << version;
  EXPECT_EQ(version.status, 0) << version;
}

// The version line and the usage need no privilege at all. -V reads no
// table and leaves the process as it was started: its own user may read
// its memory, so the probe of the table above does see a readable one.
TEST_F(LeastPrivilege, AnOrdinaryUserGetsTheVersionAndTheUsage) {
  if (const auto reason = system_calls_unwatchable_reason()) GTEST_SKIP() << *reason;
  if (const auto& reason = user_switch_unavailable_reason()) GTEST_SKIP() << *reason;
  std::string memory;
  const auto version = Sandbox()
                           .as_user(NOBODY_UID, NOBODY_GID)
                           .with_stdout(Stream::FullPipe)
                           .while_running([&memory](pid_t pid) {
                             if (const auto program = wait_until_sleeping_in(pid, {SYS_write})) {
                               memory = memory_as_seen_by(NOBODY_UID, *program);
                             }
                           })
                           .run(tool({"-V"}));
  EXPECT_TRUE(version.out.starts_with("tavik-serial " TAVIK_PROJECT_VERSION " ")) << version;
  EXPECT_EQ(version.status, 0) << version;
  EXPECT_EQ(memory, "readable") << version;
  const auto usage = Sandbox().as_user(NOBODY_UID, NOBODY_GID).run(tool({"--help"}));
  EXPECT_TRUE(usage.out.starts_with("Usage: tavik-serial")) << usage;
  EXPECT_EQ(usage.status, 0) << usage;
}

}  // namespace
}  // namespace tavik::fixtures

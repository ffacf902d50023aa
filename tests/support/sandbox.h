// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Runs a program, by default the built tavik-serial, the way a user would,
// but on firmware tables the test chooses.
//
// The rules of a run itself (which failure wins, what is logged, which mode
// runs) are tested in-process (tool_run.h). The sandbox is for what only a
// process shows: exit statuses, the standard streams and their faults,
// argv[0], the real paths and their permissions, capabilities, bounded reads
// of FIFOs and devices, and runs under an emulator.
//
// The tool reads two fixed paths, /sys/firmware/dmi/tables/smbios_entry_point
// and /sys/firmware/dmi/tables/DMI, and has no option to read anything else.
// So each run happens in a forked child that first enters a private mount
// namespace, mounts an empty tmpfs over /sys/firmware (mount propagation made
// private first, so nothing leaks to the host), lays out the files the test
// asked for, sets up the standard streams, optionally switches to an
// unprivileged user, and only then executes the program. The test process
// itself never changes namespace. As root the child only unshares the mount
// namespace; as an ordinary user it first enters a user namespace that maps
// root to that user, which gives a root-like run with the same file layout.
//
//   auto run = Sandbox().with_firmware(sample_firmware()).run({"tavik-serial", "-u"});
//   EXPECT_EQ(run.out, "4C5A0211930E47B8A61D007C2FE95831\n");
//   EXPECT_EQ(run.err, "");
//   EXPECT_EQ(run.status, 0);
//
// A fresh Sandbox is a machine without firmware tables: /sys/firmware is
// empty. Each call below changes one thing and returns the Sandbox, so a test
// reads as the machine it describes:
//
//   Sandbox()
//       .with_firmware(firmware)            // both files, from the fixture builder
//       .with_entry_point(bytes)            // or each file's raw bytes
//       .with_table(bytes)
//       .without(TableFile::Table)          // that file is missing
//       .directory_at(TableFile::Table)     // a directory stands at that path
//       .fifo_at(TableFile::Table)          // a FIFO that no one ever writes
//       .device_at(TableFile::Table, "/dev/zero")  // that device, bound there
//       .sparse_file_at(TableFile::Table, size)    // a file of holes
//       .unreadable(TableFile::Table)       // mode 0000 ...
//       .as_user(NOBODY_UID, NOBODY_GID)    // ... and run unprivileged
//       .with_dump("dell-latitude-d610")    // a real machine's two files
//       .with_stdout(Stream::BrokenPipe)    // see Stream
//       .while_running(inspect)             // called with the program's pid
//       .with_stderr(Stream::Closed)
//       .with_stdin_closed()
//       .in_user_namespace()                // as root of a namespace mapping root alone
//       .with_refused_system_call(SYS_capset, EPERM)
//       .run({"tavik-serial", "-v"});
//
// `run` takes the whole argv, argv[0] included; `run({})` executes with an
// empty argv (Linux 5.18 and later then hand the program a single empty
// argv[0]). Arguments are byte strings: "\xff" is passed through unchanged.
//
// Real machines' tables: with_dump(name), or load_dump(name) and
// dump_case_names() from smbios_dumps.h to change or iterate over them.
//
// The child's environment holds nothing but the sanitizer settings of the
// test process (ASAN_OPTIONS and the like, so a sanitizer build reports as
// configured) plus what `with_environment` adds; the tool must behave the same
// whatever the environment says.
//
// Where no sandbox can be made (a build daemon's chroot refuses every
// namespace to an ordinary user), a run that asks for none of what needs
// one (firmware files or a dump, another user or groups, a user namespace,
// a dropped capability, a refused call) still runs: as a plain child
// process, with the same streams, environment and limits, that may read
// nothing below /sys (a Landlock ruleset, sys_hiding_ruleset.h). That is
// all a run whose mode reads no table needs (the version line, the usage,
// a command-line error), and a run that does read them fails there on the
// refused read instead of reading the machine's own tables. Where Landlock
// is missing too, such a run reports that as its `problem`.
//
// Skipping: call sandbox_unavailable_reason() (or derive the test fixture
// from SandboxTest in sandbox_fixture.h), no_table_run_unavailable_reason()
// for runs that read no table (NoTableRunTest), and
// user_switch_unavailable_reason() before as_user. Tests on real tables
// derive from RealDumpTest.
//
// This file needs no test framework, so benchmarks and the set-up script's
// demonstration use it too.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "smbios_builder.h"

namespace tavik::fixtures {

// One of the two files the tool reads.
enum class TableFile { EntryPoint, Table };

// The paths at which the sandbox places them, spelled out here rather than
// taken from the tool, so that a wrong path in the tool shows as a failure.
inline constexpr char SANDBOX_ENTRY_POINT_PATH[] = "/sys/firmware/dmi/tables/smbios_entry_point";
inline constexpr char SANDBOX_TABLE_PATH[] = "/sys/firmware/dmi/tables/DMI";

// How standard output or standard error of the program is set up.
enum class Stream {
  Captured,    // a pipe; the bytes end up in RunResult::out or ::err
  Closed,      // not open at all when the program starts
  BrokenPipe,  // a pipe whose reader has already gone: writes fail with EPIPE
  Full,        // /dev/full: writes fail with ENOSPC
  // Standard output only: a captured pipe that is already full when the
  // program starts, so its first write waits until the test reads. The test
  // reads once the while_running inspection has returned; RunResult::out
  // holds only what the program wrote.
  FullPipe,
  FullNonBlockingPipe,  // the same with O_NONBLOCK set: writes answer EAGAIN
  // Open, but on "/" with O_PATH: the descriptor exists, and every read or
  // write of it fails with EBADF.
  PathOnly,
  // A regular file (in memory; a file size limit applies to it as to any) whose
  // bytes end up in RunResult::out or ::err after the run.
  RegularFile,
};

// The unprivileged account of Debian ("nobody" / "nogroup").
inline constexpr uid_t NOBODY_UID = 65534;
inline constexpr gid_t NOBODY_GID = 65534;

struct RunResult {
  std::string out;  // everything written to a captured standard output
  std::string err;  // everything written to a captured standard error
  int status = -1;  // exit status; -1 when the program did not exit by itself
  int signal = 0;   // the signal that ended it; 0 when it exited
  // Set when the run did not happen as asked: the sandbox could not be set
  // up, or the program was killed at the time limit. Empty for a proper run.
  std::string problem;
};

// For failure messages: `EXPECT_EQ(run.status, 0) << run;` shows all of it.
std::ostream& operator<<(std::ostream& stream, const RunResult& run);

class Sandbox {
 public:
  Sandbox();

  Sandbox& with_firmware(const Firmware& firmware);
  Sandbox& with_entry_point(Bytes bytes);
  Sandbox& with_table(Bytes bytes);
  Sandbox& without(TableFile file);
  Sandbox& directory_at(TableFile file);
  Sandbox& fifo_at(TableFile file);
  // Binds the device file `device` (such as "/dev/zero") over that path.
  Sandbox& device_at(TableFile file, std::string device);
  // A file of `size` bytes that holds nothing but a hole: it costs no space.
  Sandbox& sparse_file_at(TableFile file, off_t size);
  // Files are created with mode 0444; this sets another one (0000 makes the
  // file unreadable for any user but root, see as_user).
  Sandbox& with_mode(TableFile file, mode_t mode);
  Sandbox& unreadable(TableFile file) { return with_mode(file, 0); }
  // Both files of the case of that name in TAVIK_SMBIOS_DUMPS_DIR. A case
  // that cannot be read makes the run report it as its `problem`.
  Sandbox& with_dump(std::string_view case_name);

  // Runs the program as this user and group, without supplementary groups
  // and without capabilities. Needs a root test process; see
  // user_switch_unavailable_reason().
  Sandbox& as_user(uid_t uid, gid_t gid);
  // Runs the program with these supplementary groups, as a login shell's
  // would have (as_user clears them again). Needs a root test process.
  Sandbox& with_groups(std::vector<gid_t> groups);

  Sandbox& with_stdin_closed();  // else standard input reads from /dev/null
  Sandbox& with_stdin_path_only();  // an O_PATH descriptor, as Stream::PathOnly
  Sandbox& with_stdout(Stream stream);
  Sandbox& with_stderr(Stream stream);
  // Runs the program as root of a user namespace of its own that maps root
  // alone, onto the test process's own user and group, and whose
  // /proc/self/setgroups says "deny": as a rootless container runs it. No
  // other id exists there, and the supplementary groups, whatever the test
  // process had, cannot be changed.
  Sandbox& in_user_namespace();
  // Runs the program in a user namespace of its own with these maps,
  // written from outside as its maker would, as user and group `uid` and
  // `gid` of it. Its files are laid out first, as the test process's user.
  // Needs a root test process.
  struct IdMaps {
    std::string uid_map;    // "0 1000 1\n65534 0 1\n": lines of /proc/PID/uid_map
    std::string gid_map;
    std::string setgroups;  // "allow" or "deny"
    uid_t uid = 0;
    gid_t gid = 0;
  };
  Sandbox& in_user_namespace(IdMaps maps);
  // Runs the program as root (the test process's ids) with an empty
  // capability bounding set: uid 0 with no capability, as a container
  // started with every capability dropped. Needs a root test process.
  Sandbox& with_every_capability_dropped();
  // Makes every call of the system call `number` (SYS_capset, ...) by the
  // program fail with `error`, through a seccomp filter set up before the
  // user switch (so that a file capability still applies to the program);
  // the sandbox's own steps after it must not need that call. Not where
  // the tool runs under an emulator, which implements no seccomp. Each
  // call adds one; the second form refuses only the calls whose first
  // argument is `first_argument` (prctl's option, say).
  Sandbox& with_refused_system_call(long number, int error);
  Sandbox& with_refused_system_call(long number, std::uint32_t first_argument, int error);
  // Sets a resource limit of the program (RLIMIT_NOFILE, RLIMIT_AS, ...),
  // soft and hard alike.
  Sandbox& with_limit(int resource, rlim_t value);
  // Adds variables ("NAME=value") to the program's environment.
  Sandbox& with_environment(std::vector<std::string> variables);

  // Runs the program as a plain process even where a sandbox can be made,
  // as it runs where none can: for the harness's own tests. A run that
  // asks for anything that needs a namespace reports that as its problem.
  Sandbox& as_plain_process();

  // Another program instead of tavik-serial: for the sandbox's own tests
  // and for tools such as the set-up script's demonstration.
  Sandbox& with_program(std::string path);
  // The child is killed when it runs longer than this (30 s by default).
  // A safety net so that a hang fails the test instead of hanging CI; it
  // measures nothing.
  Sandbox& with_time_limit(std::chrono::milliseconds limit);
  // Called in the test process with the program's pid once it has been
  // executed and before its standard output is read. With a Stream::FullPipe
  // output the program cannot get past its first write until the
  // inspection returns, so the inspection can wait for it there and look at
  // it from outside (/proc/PID, see process_watch.h).
  Sandbox& while_running(std::function<void(pid_t)> inspect);

  RunResult run(const std::vector<std::string>& argv) const;

  // Sets everything up in a child as `run` would, then ends the child
  // without executing anything. nullopt when that worked, else why not.
  std::optional<std::string> probe() const;

 private:
  struct PlannedFile {
    enum class Kind { Absent, Regular, Directory, Fifo, Device, Sparse };
    Kind kind = Kind::Absent;
    Bytes bytes;
    mode_t mode = 0444;
    std::string device;  // Kind::Device
    off_t size = 0;      // Kind::Sparse
  };

  struct Prepared;
  RunResult start(const std::vector<std::string>* argv) const;
  bool needs_namespace() const;
  bool runs_as_plain_process(bool is_probe) const;
  PlannedFile& planned(TableFile file);

  PlannedFile entry_point_;
  PlannedFile table_;
  std::optional<std::pair<uid_t, gid_t>> user_;
  std::optional<std::vector<gid_t>> groups_;
  bool stdin_closed_ = false;
  bool stdin_path_only_ = false;
  bool own_user_namespace_ = false;
  std::optional<IdMaps> mapped_namespace_;
  bool empty_bounding_set_ = false;
  bool plain_process_ = false;
  struct RefusedCall {
    long number;
    int error;
    std::optional<std::uint32_t> first_argument;
  };
  std::vector<RefusedCall> refused_calls_;
  Stream stdout_ = Stream::Captured;
  Stream stderr_ = Stream::Captured;
  std::vector<std::string> environment_;
  std::vector<std::pair<int, rlim_t>> limits_;  // resource, value
  std::string program_;
  std::chrono::milliseconds time_limit_{30'000};
  std::function<void(pid_t)> inspect_;
  std::string setup_problem_;  // from with_dump
};

// Why runs in a sandbox are impossible on this machine (no mount namespace
// for root, no user namespace for an ordinary user), or nullopt. Probed once.
const std::optional<std::string>& sandbox_unavailable_reason();

// Why no plain process confined away from /sys can be made here (no
// Landlock), or nullopt. Probed once.
const std::optional<std::string>& plain_process_unavailable_reason();

// Why a run that reads no table cannot run here either: neither a sandbox
// nor a plain process can be made.
const std::optional<std::string>& no_table_run_unavailable_reason();

// The user-mode emulator of a cross build (its tests run on the build
// machine, through the emulator CMake names), or nullopt for a native build.
// The sandbox starts the tool (any program built for the test's own
// machine) through it; tests whose meaning an emulator changes (a trace of
// the tool's system calls, a file capability, an address space limit, a
// system call watched in /proc) skip where it is set.
std::optional<std::string_view> tool_emulator();

// Why as_user cannot work here (it needs a root test process outside any
// user namespace), or nullopt. Probed once.
const std::optional<std::string>& user_switch_unavailable_reason();

}  // namespace tavik::fixtures

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "sandbox_child.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>

namespace tavik::fixtures {
namespace {

// Failing steps report errno; a step that fails without one (a write that
// makes no progress, a user switch that did not stick) reports this.
constexpr int NO_ERROR_NUMBER = 0;

[[noreturn]] void fail(const ChildPlan& plan, SetupStep step, int error_number) {
  const SetupFailure failure{step, error_number};
  (void)!::write(plan.report_fd, &failure, sizeof failure);
  ::_exit(127);
}

bool write_all_bytes(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool write_text_file_at(int folder, const char* path, const char* text) {
  const int fd = ::openat(folder, path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  const bool written = write_all_bytes(fd, reinterpret_cast<const std::uint8_t*>(text), length);
  ::close(fd);
  return written;
}

bool write_text_file(const char* path, const char* text) { return write_text_file_at(AT_FDCWD, path, text); }

// The program under test must start as a user's shell would start it: no
// blocked signals and no ignored ones inherited from the test process (an
// inherited SIG_IGN for SIGPIPE would hide whether the tool ignores it).
void reset_signals(const ChildPlan& plan) {
  sigset_t none;
  sigemptyset(&none);
  if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0) fail(plan, SetupStep::ResetSignals, errno);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    struct sigaction current = {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    if (current.sa_handler != SIG_IGN) continue;
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    (void)::sigaction(signal_number, &default_action, nullptr);
  }
}

// Root gets a mount namespace directly. Anyone else (and a root without
// CAP_SYS_ADMIN, as in some containers) gets one inside a user namespace in
// which they are root, mapped onto their own ids outside.
void enter_mount_namespace(const ChildPlan& plan) {
  if (!plan.own_user_namespace && ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0) return;
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) fail(plan, SetupStep::UnshareNamespaces, errno);
  // An unprivileged process must give up setgroups before it may map a group.
  (void)write_text_file("/proc/self/setgroups", "deny");
  if (!write_text_file("/proc/self/uid_map", plan.uid_map)) fail(plan, SetupStep::MapUser, errno);
  if (!write_text_file("/proc/self/gid_map", plan.gid_map)) fail(plan, SetupStep::MapUser, errno);
}

// The only way a plain process is started: it may then read nothing
// below /sys, so a run of the tool that reads tables fails on the refused
// read instead of reading this machine's own. no_new_privs is what lets an
// ordinary user confine itself; the exec grants nothing anyway.
void hide_sys(const ChildPlan& plan) {
  if (plan.sys_hiding_ruleset < 0) fail(plan, SetupStep::HideSys, EBADF);
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) fail(plan, SetupStep::HideSys, errno);
  if (::syscall(SYS_landlock_restrict_self, plan.sys_hiding_ruleset, 0) != 0) fail(plan, SetupStep::HideSys, errno);
  // A ruleset refuses only what lies below none of the folders it allows,
  // and its rules follow the folders, not the paths: a chroot whose own
  // /tmp is the folder it lies in would let /sys through. So the refusal
  // is tried out before anything runs.
  for (const char* path : plan.hidden_paths) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) fail(plan, SetupStep::HideSys, NO_ERROR_NUMBER);
  }
}

void mount_private_firmware_directory(const ChildPlan& plan) {
  // Private first: on a host whose mounts are shared, the tmpfs would
  // otherwise propagate back and hide the host's real /sys/firmware.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    fail(plan, SetupStep::MakeMountsPrivate, errno);
  }
  if (::mount("tmpfs", "/sys/firmware", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0755") != 0) {
    fail(plan, SetupStep::MountTmpfs, errno);
  }
}

void make_directory(const ChildPlan& plan, const char* path, SetupStep step) {
  if (::mkdir(path, 0755) != 0 && errno != EEXIST) fail(plan, step, errno);
}

void lay_out_file(const ChildPlan& plan, const ChildFile& file) {
  switch (file.kind) {
    case ChildFile::Kind::Absent:
      return;
    case ChildFile::Kind::Directory:
      make_directory(plan, file.path, SetupStep::MakeDirectory);
      return;
    case ChildFile::Kind::Fifo:
      if (::mkfifo(file.path, 0600) != 0) fail(plan, SetupStep::MakeFifo, errno);
      if (::chmod(file.path, file.mode) != 0) fail(plan, SetupStep::SetFileMode, errno);
      return;
    case ChildFile::Kind::Device:
    case ChildFile::Kind::Regular:
    case ChildFile::Kind::Sparse:
      break;
  }
  const int fd = ::open(file.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) fail(plan, SetupStep::CreateFile, errno);
  if (file.kind == ChildFile::Kind::Device) {
    // The tmpfs is mounted nodev, but a bind mount brings the device's own
    // mount with it; the empty file is only the place it is bound to.
    ::close(fd);
    if (::mount(file.device, file.path, nullptr, MS_BIND, nullptr) != 0) fail(plan, SetupStep::BindDevice, errno);
    return;
  }
  if (file.kind == ChildFile::Kind::Sparse) {
    if (::ftruncate(fd, static_cast<off_t>(file.size)) != 0) fail(plan, SetupStep::WriteFile, errno);
  } else if (!write_all_bytes(fd, file.data, file.size)) {
    fail(plan, SetupStep::WriteFile, errno);
  }
  // fchmod rather than the open mode, which the umask would trim.
  if (::fchmod(fd, file.mode) != 0) fail(plan, SetupStep::SetFileMode, errno);
  ::close(fd);
}

void lay_out_tables(const ChildPlan& plan) {
  if (!plan.make_tables_directory) return;
  make_directory(plan, "/sys/firmware/dmi", SetupStep::MakeTablesDirectory);
  make_directory(plan, "/sys/firmware/dmi/tables", SetupStep::MakeTablesDirectory);
  for (const ChildFile& file : plan.files) lay_out_file(plan, file);
}

// dup2 clears close-on-exec on the copy, so exactly 0, 1 and 2 survive the
// exec; every source is a close-on-exec descriptor above 2.
void set_up_streams(const ChildPlan& plan) {
  for (int target = 0; target <= 2; ++target) {
    const int source = plan.stdio_sources[target];
    if (source < 0) {
      ::close(target);
    } else if (::dup2(source, target) < 0) {
      fail(plan, SetupStep::SetUpStreams, errno);
    }
  }
}

void set_groups(const ChildPlan& plan) {
  if (plan.groups == nullptr) return;
  if (::setgroups(plan.group_count, plan.groups) != 0) fail(plan, SetupStep::SetGroups, errno);
}

// A namespace's maps can only be written with a capability in the
// namespace around it, so a helper forked beforehand, still there, writes
// them into the child's own /proc folder once the child has unshared.
void enter_mapped_user_namespace(const ChildPlan& plan) {
  if (plan.mapped_uid_map == nullptr) return;
  const int folder = ::open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int unshared[2];
  if (folder < 0 || ::pipe2(unshared, O_CLOEXEC) != 0) fail(plan, SetupStep::EnterMappedNamespace, errno);
  const pid_t writer = ::fork();
  if (writer < 0) fail(plan, SetupStep::EnterMappedNamespace, errno);
  if (writer == 0) {
    ::close(unshared[1]);
    char go = 0;
    const bool written = ::read(unshared[0], &go, 1) == 1 &&
                         write_text_file_at(folder, "setgroups", plan.mapped_setgroups) &&
                         write_text_file_at(folder, "uid_map", plan.mapped_uid_map) &&
                         write_text_file_at(folder, "gid_map", plan.mapped_gid_map);
    ::_exit(written ? 0 : 1);
  }
  ::close(unshared[0]);
  const bool entered = ::unshare(CLONE_NEWUSER) == 0;
  const int error = errno;
  if (entered) (void)!::write(unshared[1], "+", 1);  // a lost byte fails the map writer
  ::close(unshared[1]);
  ::close(folder);
  int status = 0;
  while (::waitpid(writer, &status, 0) < 0 && errno == EINTR) {
  }
  if (!entered) fail(plan, SetupStep::EnterMappedNamespace, error);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(plan, SetupStep::MapUser, NO_ERROR_NUMBER);
  if (::setresgid(plan.mapped_gid, plan.mapped_gid, plan.mapped_gid) != 0 ||
      ::setresuid(plan.mapped_uid, plan.mapped_uid, plan.mapped_uid) != 0) {
    fail(plan, SetupStep::EnterMappedNamespace, errno);
  }
}

// The architecture whose system call numbers the filter compares; 0 where
// this file does not know it.
#if defined(__x86_64__)
constexpr std::uint32_t FILTERED_ARCHITECTURE = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t FILTERED_ARCHITECTURE = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr std::uint32_t FILTERED_ARCHITECTURE = AUDIT_ARCH_I386;
#else
constexpr std::uint32_t FILTERED_ARCHITECTURE = 0;
#endif

// A seccomp filter for each refused call: that call (with that first
// argument, where one is given) fails with its error, without running;
// every other call, and any call of another architecture, runs. The
// strictest answer of all filters wins. Installed while the child still
// has CAP_SYS_ADMIN, so no_new_privs is not needed and a file capability
// still applies at the exec.
void refuse_system_calls(const ChildPlan& plan) {
  for (std::size_t i = 0; i < plan.refused_call_count; ++i) {
    const ChildPlan::RefusedCall& call = plan.refused_calls[i];
    if (FILTERED_ARCHITECTURE == 0) fail(plan, SetupStep::RefuseSystemCall, ENOSYS);
    // Without an argument to match, both branches of its test go on.
    const std::uint8_t argument_differs = call.matches_argument ? 1 : 0;
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, FILTERED_ARCHITECTURE, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call.number), 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call.argument, 0, argument_differs),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(call.error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) != 0) {
      fail(plan, SetupStep::RefuseSystemCall, errno);
    }
  }
}

// Group first, then user: once the uid is not 0 the process may no longer
// change its group. Leaving uid 0 clears the capability sets; the ambient
// set is cleared explicitly so that nothing carries over the exec.
void switch_user(const ChildPlan& plan) {
  if (!plan.switch_user) return;
  if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) {
    fail(plan, SetupStep::SwitchUser, errno);
  }
  if (::setgroups(0, nullptr) != 0) fail(plan, SetupStep::SwitchUser, errno);
  if (::setgid(plan.gid) != 0) fail(plan, SetupStep::SwitchUser, errno);
  if (::setuid(plan.uid) != 0) fail(plan, SetupStep::SwitchUser, errno);
  if (::getuid() != plan.uid || ::geteuid() != plan.uid || ::getegid() != plan.gid) {
    fail(plan, SetupStep::SwitchUser, NO_ERROR_NUMBER);
  }
}

// Last, so that no step of the set-up runs under the limits.
void set_limits(const ChildPlan& plan) {
  for (std::size_t i = 0; i < plan.limit_count; ++i) {
    const rlimit limit{plan.limits[i].value, plan.limits[i].value};
    if (::setrlimit(plan.limits[i].resource, &limit) != 0) fail(plan, SetupStep::SetLimit, errno);
  }
}

// After the limits, whose raising needs a capability. Root's exec gives it
// the bounding set, so an empty one starts the program as uid 0 with no
// capability at all, as a container started with every capability
// dropped does.
void empty_bounding_set(const ChildPlan& plan) {
  if (!plan.empty_bounding_set) return;
  for (int capability = 0; capability <= CAP_LAST_CAP; ++capability) {
    if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno != EINVAL) {
      fail(plan, SetupStep::DropBoundingSet, errno);
    }
  }
}

}  // namespace

std::string_view setup_step_text(SetupStep step) {
  switch (step) {
    case SetupStep::ResetSignals: return "reset the signal mask";
    case SetupStep::HideSys: return "keep a plain process from reading below /sys (Landlock)";
    case SetupStep::UnshareNamespaces:
      return "enter a private mount namespace (as root), or a user namespace holding one";
    case SetupStep::MapUser: return "map the user into the user namespace";
    case SetupStep::MakeMountsPrivate: return "make the mounts private";
    case SetupStep::MountTmpfs: return "mount a tmpfs on /sys/firmware";
    case SetupStep::MakeTablesDirectory: return "create /sys/firmware/dmi/tables";
    case SetupStep::CreateFile: return "create a firmware file";
    case SetupStep::WriteFile: return "write a firmware file";
    case SetupStep::SetFileMode: return "set a firmware file's mode";
    case SetupStep::MakeDirectory: return "create a directory in place of a firmware file";
    case SetupStep::MakeFifo: return "create a FIFO in place of a firmware file";
    case SetupStep::BindDevice: return "bind a device over a firmware file";
    case SetupStep::SetUpStreams: return "set up the standard streams";
    case SetupStep::SetGroups: return "set the supplementary groups";
    case SetupStep::EnterMappedNamespace: return "enter a user namespace with the given maps";
    case SetupStep::RefuseSystemCall: return "refuse a system call (seccomp filter)";
    case SetupStep::SwitchUser: return "switch to the requested user";
    case SetupStep::SetLimit: return "set a resource limit";
    case SetupStep::DropBoundingSet: return "empty the capability bounding set";
    case SetupStep::Execute: return "execute the program";
  }
  return "set up the sandbox";
}

void run_sandbox_child(const ChildPlan& plan) {
  reset_signals(plan);
  if (plan.plain_process) {
    hide_sys(plan);
  } else {
    enter_mount_namespace(plan);
    mount_private_firmware_directory(plan);
    lay_out_tables(plan);
  }
  set_up_streams(plan);
  set_groups(plan);
  enter_mapped_user_namespace(plan);
  refuse_system_calls(plan);
  switch_user(plan);
  set_limits(plan);
  empty_bounding_set(plan);
  if (plan.program_fd < 0) ::_exit(0);
  if (plan.program_fd_inherited && ::fcntl(plan.program_fd, F_SETFD, 0) != 0) fail(plan, SetupStep::Execute, errno);
  if (plan.program_path != nullptr) {
    ::execve(plan.program_path, plan.argv, plan.envp);
  } else {
    ::execveat(plan.program_fd, "", plan.argv, plan.envp, AT_EMPTY_PATH);
  }
  fail(plan, SetupStep::Execute, errno);
}

}  // namespace tavik::fixtures

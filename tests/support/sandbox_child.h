// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// The forked child of a sandbox run: what it does between fork and exec.
// The parent prepares every string, buffer and descriptor before it forks,
// so the child only makes system calls; nothing in it allocates or takes a
// lock that another thread of the test process might have held at the fork.

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavik::fixtures {

struct ChildFile {
  enum class Kind { Absent, Regular, Directory, Fifo, Device, Sparse };
  const char* path = nullptr;
  Kind kind = Kind::Absent;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;  // of `data`, or of the hole of a Sparse file
  mode_t mode = 0444;
  const char* device = nullptr;  // Kind::Device: bound over `path`
};

struct ChildPlan {
  // Lines for /proc/self/uid_map and gid_map, used when the child has to
  // enter a user namespace to get a mount namespace of its own.
  const char* uid_map = nullptr;
  const char* gid_map = nullptr;
  // Enter that user namespace even where a mount namespace alone would do.
  bool own_user_namespace = false;
  // Empty the capability bounding set last, so that the exec grants root
  // nothing.
  bool empty_bounding_set = false;

  // No namespace at all: the child instead confines itself with this
  // Landlock ruleset, under which nothing below /sys can be read.
  bool plain_process = false;
  int sys_hiding_ruleset = -1;
  // Paths that must then be refused (or absent), checked before anything
  // runs: /sys itself and the tool's two files.
  const char* hidden_paths[3] = {nullptr, nullptr, nullptr};

  bool make_tables_directory = false;  // /sys/firmware/dmi/tables
  ChildFile files[2];

  // Descriptors to place on 0, 1 and 2; -1 leaves that descriptor closed.
  int stdio_sources[3] = {-1, -1, -1};

  // System calls that the program may not make: a seccomp filter for each
  // makes it fail with `error`, where its first argument is `argument`
  // (any first argument unless `matches_argument`).
  struct RefusedCall {
    long number = -1;
    int error = 0;
    bool matches_argument = false;
    std::uint32_t argument = 0;
  };
  const RefusedCall* refused_calls = nullptr;
  std::size_t refused_call_count = 0;

  // When set, after the groups: the child enters a user namespace of its
  // own, a helper it forked before writes these maps (and "allow" or "deny"
  // to setgroups) from outside, and the child takes `mapped_uid` and
  // `mapped_gid` of that namespace.
  const char* mapped_uid_map = nullptr;
  const char* mapped_gid_map = nullptr;
  const char* mapped_setgroups = nullptr;
  uid_t mapped_uid = 0;
  gid_t mapped_gid = 0;

  // Supplementary groups to set; nullptr leaves them as they are.
  const gid_t* groups = nullptr;
  std::size_t group_count = 0;

  bool switch_user = false;
  uid_t uid = 0;
  gid_t gid = 0;

  // Resource limits (soft and hard) set last before the program runs.
  struct Limit {
    int resource = 0;
    rlim_t value = 0;
  };
  const Limit* limits = nullptr;
  std::size_t limit_count = 0;

  // The program, opened with O_PATH by the parent; -1 for a probe, which
  // ends with status 0 once everything is set up.
  int program_fd = -1;
  // When set, executed by this path with execve instead of program_fd: the
  // test process of a cross build runs under a user-mode emulator, which
  // implements no execveat.
  const char* program_path = nullptr;
  // Whether program_fd stays open through the execve: the emulator is
  // handed the program as /proc/self/fd/N.
  bool program_fd_inherited = false;
  char* const* argv = nullptr;
  char* const* envp = nullptr;

  // Close-on-exec pipe on which a failed step is reported as a SetupFailure;
  // it reads as end-of-file once the program has been executed.
  int report_fd = -1;
};

enum class SetupStep : int {
  ResetSignals,
  HideSys,
  UnshareNamespaces,
  MapUser,
  MakeMountsPrivate,
  MountTmpfs,
  MakeTablesDirectory,
  CreateFile,
  WriteFile,
  SetFileMode,
  MakeDirectory,
  MakeFifo,
  BindDevice,
  SetUpStreams,
  SetGroups,
  EnterMappedNamespace,
  RefuseSystemCall,
  SwitchUser,
  SetLimit,
  DropBoundingSet,
  Execute,
};

struct SetupFailure {
  SetupStep step = SetupStep::Execute;
  int error_number = 0;
};

std::string_view setup_step_text(SetupStep step);

[[noreturn]] void run_sandbox_child(const ChildPlan& plan);

}  // namespace tavik::fixtures

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tavik {

// The process's own folder of /proc, opened once, for the kernel's answers
// about this process: whoever controls the mounts (the root of a user
// namespace included) can lay files of their own at /proc/self, or bind
// another process's folder there. The folder counts only when it is on a
// proc file system and names this process: it lists the thread getpid(),
// or, where /proc numbers the pids of another pid namespace, the last pid
// of its status's NSpid line is getpid().
// A file of the folder counts only on the folder's own mount, not bound
// there from elsewhere. A root who rebuilds /proc from another process's
// real folder of the same pid is beyond what the process can see.
class OwnProcFolder {
 public:
  OwnProcFolder();
  ~OwnProcFolder();
  OwnProcFolder(const OwnProcFolder&) = delete;
  OwnProcFolder& operator=(const OwnProcFolder&) = delete;

  // False when /proc is absent, not procfs, or another process's.
  bool usable() const { return folder_ >= 0; }
  // The descriptor of the folder, for *at calls; -1 when not usable.
  int descriptor() const { return folder_; }
  // The whole text of a file of the folder, or nullopt when the folder is
  // not usable or the file cannot be read.
  std::optional<std::string> read(const char* name) const;
  // Whether `name` (a file or link of the folder, not followed) is on the
  // folder's own mount.
  bool holds(const char* name) const;
  // The owner of the root folder of the folder's proc file system. The
  // kernel gives that folder to the host's root, whoever mounted it, so
  // these are the host's root user and group as the process's user
  // namespace numbers them: the overflow ids (65534) where the namespace
  // does not map them. Namespaces nested deeper do not hide it, as they
  // hide the maps of the namespaces around them. nullopt when the folder
  // is not usable.
  struct Owner {
    uid_t uid;
    gid_t gid;
  };
  std::optional<Owner> file_system_root_owner() const;

 private:
  bool lists_own_thread() const;
  bool names_this_process_in_status() const;

  int folder_ = -1;
  std::uint64_t mount_ = 0;
};

}  // namespace tavik

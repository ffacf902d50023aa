// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/own_proc.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <cstdint>
#include <string_view>

namespace tavik {
namespace {

int open_retrying(int folder, const char* path, int flags) {
  int fd;
  do {
    fd = ::openat(folder, path, flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::optional<std::string> read_whole(int fd) {
  // Enough for a whole "status" in one read, and the end in the next.
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

bool on_proc_file_system(int fd) {
  struct statfs file_system = {};
  return ::fstatfs(fd, &file_system) == 0 && file_system.f_type == PROC_SUPER_MAGIC;
}

// The mount that `path` (relative to `folder`, or the folder itself when
// empty) is on. A file of the folder on a mount of its own was bound there
// from somewhere else, another process's folder perhaps.
std::optional<std::uint64_t> mount_of(int folder, const char* path) {
  struct statx seen = {};
  const int flags = AT_SYMLINK_NOFOLLOW | (*path == '\0' ? AT_EMPTY_PATH : 0);
  if (::statx(folder, path, flags, STATX_MNT_ID, &seen) != 0) return std::nullopt;
  if ((seen.stx_mask & STATX_MNT_ID) == 0) return std::nullopt;
  return seen.stx_mnt_id;
}

// The last number of the "NSpid:" line of a status text: the pid as the
// process's own pid namespace numbers it.
std::optional<pid_t> innermost_pid(std::string_view status) {
  constexpr std::string_view LABEL = "\nNSpid:";
  const auto line = status.find(LABEL);
  if (line == std::string_view::npos) return std::nullopt;
  std::string_view rest = status.substr(line + LABEL.size());
  rest = rest.substr(0, rest.find('\n'));
  const auto last = rest.find_last_of(" \t");
  if (last == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(last + 1);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return pid;
}

}  // namespace

OwnProcFolder::OwnProcFolder() {
  const int folder = open_retrying(AT_FDCWD, "/proc/self", O_RDONLY | O_DIRECTORY);
  if (folder < 0) return;
  const auto mount = mount_of(folder, "");
  if (on_proc_file_system(folder) && mount) {
    folder_ = folder;
    mount_ = *mount;
    if (lists_own_thread() || names_this_process_in_status()) return;
  }
  (void)::close(folder);
  folder_ = -1;
}

// The folder of this process lists its main thread under the pid itself,
// where /proc numbers pids as the process's own pid namespace does: one
// look, cheaper than reading a file.
bool OwnProcFolder::lists_own_thread() const {
  char path[32];
  const auto [end, error] = std::to_chars(path, path + sizeof path - 1, ::getpid());
  if (error != std::errc()) return false;
  *end = '\0';
  char task[40] = "task/";
  std::memcpy(task + 5, path, static_cast<std::size_t>(end - path) + 1);
  struct stat seen = {};
  return ::fstatat(folder_, task, &seen, AT_SYMLINK_NOFOLLOW) == 0;
}

// Where /proc belongs to another pid namespace (unshare --pid without a
// /proc of its own), the last pid of the NSpid line is the process's own.
bool OwnProcFolder::names_this_process_in_status() const {
  const auto status = read("status");
  return status && innermost_pid(*status) == ::getpid();
}

OwnProcFolder::~OwnProcFolder() {
  if (folder_ >= 0) (void)::close(folder_);
}

bool OwnProcFolder::holds(const char* name) const {
  return folder_ >= 0 && mount_of(folder_, name) == mount_;
}

std::optional<OwnProcFolder::Owner> OwnProcFolder::file_system_root_owner() const {
  // The inode number of a proc file system's root (PROC_ROOT_INO in
  // <linux/proc_fs.h>, which is not exported).
  constexpr std::uint64_t ROOT_INODE = 1;
  constexpr unsigned NEEDED = STATX_MNT_ID | STATX_INO | STATX_UID | STATX_GID;
  if (folder_ < 0) return std::nullopt;
  struct statx seen = {};
  if (::statx(folder_, "..", AT_SYMLINK_NOFOLLOW, NEEDED, &seen) != 0) return std::nullopt;
  if ((seen.stx_mask & NEEDED) != NEEDED || seen.stx_mnt_id != mount_ || seen.stx_ino != ROOT_INODE) {
    return std::nullopt;
  }
  return Owner{seen.stx_uid, seen.stx_gid};
}

std::optional<std::string> OwnProcFolder::read(const char* name) const {
  if (!holds(name)) return std::nullopt;
  const int fd = open_retrying(folder_, name, O_RDONLY);
  if (fd < 0) return std::nullopt;
  auto text = read_whole(fd);
  (void)::close(fd);
  return text;
}

}  // namespace tavik

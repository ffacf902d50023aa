// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "sys_hiding_ruleset.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <linux/magic.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace tavik::fixtures {
namespace {

constexpr std::uint64_t READ_ACCESS = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

std::string failure(const char* what) { return std::string("Landlock: ") + what + ": " + strerror(errno); }

// Landlock only allows: reading is refused below every folder no rule
// names. So each entry of the root folder gets a rule, but /sys, and any
// entry that is itself a sysfs mount or leads into one. A rule on the root
// folder itself would reach /sys too, so it has none (the root folder
// cannot be listed, which no run needs).
std::optional<std::string> allow_reading_beside_sys(int ruleset) {
  DIR* root = ::opendir("/");
  if (root == nullptr) return failure("opening /");
  std::optional<std::string> problem;
  while (const dirent* entry = ::readdir(root)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == "sys") continue;
    const int fd = ::open(("/" + name).c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) continue;  // a dangling link leads nowhere to read
    struct stat status = {};
    struct statfs filesystem = {};
    if (::fstat(fd, &status) != 0 || ::fstatfs(fd, &filesystem) != 0) {
      problem = failure(("inspecting /" + name).c_str());
    } else if (filesystem.f_type != SYSFS_MAGIC) {
      // A rule on a file may only name what applies to files.
      const landlock_path_beneath_attr rule{
          .allowed_access = S_ISDIR(status.st_mode) ? READ_ACCESS : std::uint64_t{LANDLOCK_ACCESS_FS_READ_FILE},
          .parent_fd = fd};
      if (::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0) {
        problem = failure(("allowing reads below /" + name).c_str());
      }
    }
    ::close(fd);
    if (problem) break;
  }
  ::closedir(root);
  return problem;
}

SysHidingRuleset make_ruleset() {
  const landlock_ruleset_attr handled{.handled_access_fs = READ_ACCESS};
  const long ruleset = ::syscall(SYS_landlock_create_ruleset, &handled, sizeof handled, 0);
  if (ruleset < 0) return {-1, failure("creating a ruleset (the kernel has none, or has it turned off)")};
  const int moved = ::fcntl(static_cast<int>(ruleset), F_DUPFD_CLOEXEC, 3);
  ::close(static_cast<int>(ruleset));
  if (moved < 0) return {-1, failure("moving the ruleset above the standard streams")};
  if (auto problem = allow_reading_beside_sys(moved)) {
    ::close(moved);
    return {-1, *problem};
  }
  return {moved, ""};
}

}  // namespace

const SysHidingRuleset& sys_hiding_ruleset() {
  static const SysHidingRuleset ruleset = make_ruleset();
  return ruleset;
}

}  // namespace tavik::fixtures

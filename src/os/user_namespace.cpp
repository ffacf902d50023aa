// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/user_namespace.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/nsfs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "os/own_proc.h"

namespace tavik {
namespace {

// The inode number of the first user namespace, fixed by the kernel
// (PROC_USER_INIT_INO in <linux/proc_ns.h>, which is not exported): every
// other namespace gets a number of its own.
constexpr ino_t FIRST_USER_NAMESPACE_INODE = 0xEFFFFFFDU;

// The id that the kernel shows for one this namespace does not map.
constexpr unsigned long UNMAPPED_ID = 65534;

struct IdRange {
  unsigned long first_inside;
  unsigned long first_outside;
  unsigned long count;
};

// The lines of a map's text (first id here, first id outside, count); an
// empty list where the text is missing or malformed, which maps nothing.
std::vector<IdRange> ranges_of(const std::optional<std::string>& text) {
  if (!text) return {};
  std::vector<unsigned long> numbers;
  const char* at = text->data();
  const char* const end = text->data() + text->size();
  for (;;) {
    while (at != end && (*at == ' ' || *at == '\n')) ++at;
    if (at == end) break;
    unsigned long number = 0;
    const auto [next, error] = std::from_chars(at, end, number);
    if (error != std::errc()) return {};
    numbers.push_back(number);
    at = next;
  }
  if (numbers.size() % 3 != 0) return {};
  std::vector<IdRange> ranges;
  for (std::size_t line = 0; line < numbers.size(); line += 3) {
    ranges.push_back({numbers[line], numbers[line + 1], numbers[line + 2]});
  }
  return ranges;
}

std::optional<unsigned long> outside_id(const std::vector<IdRange>& ranges, unsigned long inside) {
  for (const IdRange& range : ranges) {
    if (inside >= range.first_inside && inside - range.first_inside < range.count) {
      return range.first_outside + (inside - range.first_inside);
    }
  }
  return std::nullopt;
}

// Whether `id` is the host's root, whose id here is `host_root`. Where the
// namespace does not map the host's root, the kernel shows it as 65534,
// the id of everything unmapped, which the map may also hold for an id of
// its own (rootless containers map their whole range): that one is an
// ordinary user where the map puts it onto a non-zero id outside.
bool is_host_root(unsigned long id, unsigned long host_root, const std::vector<IdRange>& ranges) {
  if (id != host_root) return false;
  if (host_root != UNMAPPED_ID) return true;
  const auto outside = outside_id(ranges, id);
  return !outside || *outside == 0;
}

// An id to drop to: mapped, so that the kernel takes it, and not the
// host's root. "nobody" where that holds, else the lowest such id of the
// first range that has one.
std::optional<unsigned long> unprivileged_id(const std::vector<IdRange>& ranges, unsigned long host_root) {
  const auto fit = [&](unsigned long id) { return outside_id(ranges, id) && !is_host_root(id, host_root, ranges); };
  if (fit(UNMAPPED_ID)) return UNMAPPED_ID;
  for (const IdRange& range : ranges) {
    for (unsigned long step = 0; step < std::min(range.count, 2UL); ++step) {
      if (fit(range.first_inside + step)) return range.first_inside + step;
    }
  }
  return std::nullopt;
}

// Whether an ordinary user made the namespace: its owner is not the host's
// root. The owner as this namespace numbers it; the overflow id, for an
// owner it does not map, cannot be told from an unmapped host root.
bool made_by_ordinary_user(const OwnProcFolder& folder, uid_t host_root) {
  if (!folder.holds("ns/user")) return false;
  const int fd = ::openat(folder.descriptor(), "ns/user", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uid_t owner = 0;
  const bool known = ::ioctl(fd, NS_GET_OWNER_UID, &owner) == 0;
  (void)::close(fd);
  return known && owner != host_root && owner != UNMAPPED_ID;
}

bool in_first_namespace(const OwnProcFolder& folder) {
  struct stat seen = {};
  if (!folder.holds("ns/user") || ::fstatat(folder.descriptor(), "ns/user", &seen, 0) != 0) return false;
  return seen.st_ino == FIRST_USER_NAMESPACE_INODE;
}

template <typename Id>
bool any_is_host_root(const Id (&ids)[3], Id host_root, const std::vector<IdRange>& ranges) {
  for (const Id id : ids) {
    if (is_host_root(id, host_root, ranges)) return true;
  }
  return false;
}

// A supplementary group that is the host's root group here. Where the
// namespace does not map that group, it cannot be told from any other
// group the namespace does not map, which the caller may have brought in
// from outside: those count as root's, unless an ordinary user made the
// namespace, who has only their own groups to bring.
bool groups_may_be_host_root(const OwnProcFolder& folder, OwnProcFolder::Owner host_root,
                             const std::vector<IdRange>& groups) {
  const int count = ::getgroups(0, nullptr);
  if (count < 0) return true;
  std::vector<gid_t> held(static_cast<std::size_t>(count));
  if (count > 0 && ::getgroups(count, held.data()) != count) return true;
  const bool root_group_held = std::any_of(held.begin(), held.end(), [&](gid_t group) {
    return is_host_root(group, host_root.gid, groups);
  });
  if (!root_group_held) return false;
  return host_root.gid != UNMAPPED_ID || !made_by_ordinary_user(folder, host_root.uid);
}

}  // namespace

OutsideView view_from_outside() {
  const OwnProcFolder folder;
  if (!folder.usable() || in_first_namespace(folder)) return {};
  OutsideView view;
  view.first_namespace = false;
  // Where the proc file system's root cannot be looked at, every id may be
  // the host's root and none is known to be safe to drop to.
  const auto host_root = folder.file_system_root_owner();
  if (!host_root) {
    view.ids_may_be_root = view.groups_may_be_root = true;
    return view;
  }
  const auto users = ranges_of(folder.read("uid_map"));
  const auto groups = ranges_of(folder.read("gid_map"));
  uid_t uids[3] = {};
  gid_t gids[3] = {};
  view.ids_may_be_root = ::getresuid(&uids[0], &uids[1], &uids[2]) != 0 ||
                         ::getresgid(&gids[0], &gids[1], &gids[2]) != 0 ||
                         any_is_host_root(uids, host_root->uid, users) || any_is_host_root(gids, host_root->gid, groups);
  view.groups_may_be_root = groups_may_be_host_root(folder, *host_root, groups);
  if (const auto uid = unprivileged_id(users, host_root->uid)) view.unprivileged_uid = static_cast<uid_t>(*uid);
  if (const auto gid = unprivileged_id(groups, host_root->gid)) view.unprivileged_gid = static_cast<gid_t>(*gid);
  return view;
}

// Without /proc the answer is "no", and a root whose setgroups is refused
// then fails closed. No other way to tell exists: a seccomp filter can
// answer any system call exactly as a namespace that locks its groups
// would (EPERM from setgroups, whatever else is asked), and only the
// kernel's file says which of the two it is.
bool supplementary_groups_locked() {
  const auto text = OwnProcFolder().read("setgroups");
  return text && std::string_view(*text).starts_with("deny");
}

}  // namespace tavik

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

bool may_be_outside_root(const std::vector<IdRange>& ranges, unsigned long inside) {
  const auto outside = outside_id(ranges, inside);
  return !outside || *outside == 0;
}

// "nobody" where it maps onto an ordinary user outside; else the first id
// of the first range that does (the second id of a range that starts at
// the outside 0).
std::optional<unsigned long> unprivileged_id(const std::vector<IdRange>& ranges) {
  if (!may_be_outside_root(ranges, UNMAPPED_ID)) return UNMAPPED_ID;
  for (const IdRange& range : ranges) {
    if (range.first_outside != 0 && range.count > 0) return range.first_inside;
    if (range.count > 1) return range.first_inside + 1;
  }
  return std::nullopt;
}

// Whether an ordinary user made the namespace: its owner, as this
// namespace numbers it, maps onto a non-zero outside id. An owner shown as
// the unmapped id cannot be told from one that is mapped there.
bool made_by_ordinary_user(const OwnProcFolder& folder, const std::vector<IdRange>& users) {
  if (!folder.holds("ns/user")) return false;
  const int fd = ::openat(folder.descriptor(), "ns/user", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uid_t owner = 0;
  const bool known = ::ioctl(fd, NS_GET_OWNER_UID, &owner) == 0;
  (void)::close(fd);
  return known && owner != UNMAPPED_ID && !may_be_outside_root(users, owner);
}

bool in_first_namespace(const OwnProcFolder& folder) {
  struct stat seen = {};
  if (!folder.holds("ns/user") || ::fstatat(folder.descriptor(), "ns/user", &seen, 0) != 0) return false;
  return seen.st_ino == FIRST_USER_NAMESPACE_INODE;
}

bool any_may_be_outside_root(const std::vector<IdRange>& ranges, std::initializer_list<unsigned long> ids) {
  for (const unsigned long id : ids) {
    if (may_be_outside_root(ranges, id)) return true;
  }
  return false;
}

bool groups_may_be_outside_root(const OwnProcFolder& folder, const std::vector<IdRange>& users,
                                const std::vector<IdRange>& groups) {
  const int count = ::getgroups(0, nullptr);
  if (count < 0) return true;
  std::vector<gid_t> held(static_cast<std::size_t>(count));
  if (count > 0 && ::getgroups(count, held.data()) != count) return true;
  bool unmapped = false;
  for (const gid_t group : held) {
    const auto outside = outside_id(groups, group);
    if (outside == 0UL) return true;
    unmapped = unmapped || !outside;
  }
  return unmapped && !made_by_ordinary_user(folder, users);
}

}  // namespace

OutsideView view_from_outside() {
  const OwnProcFolder folder;
  if (!folder.usable() || in_first_namespace(folder)) return {};
  const std::vector<IdRange> users = ranges_of(folder.read("uid_map"));
  const std::vector<IdRange> groups = ranges_of(folder.read("gid_map"));
  uid_t uids[3] = {};
  gid_t gids[3] = {};
  OutsideView view;
  view.first_namespace = false;
  view.ids_may_be_root = ::getresuid(&uids[0], &uids[1], &uids[2]) != 0 ||
                         ::getresgid(&gids[0], &gids[1], &gids[2]) != 0 ||
                         any_may_be_outside_root(users, {uids[0], uids[1], uids[2]}) ||
                         any_may_be_outside_root(groups, {gids[0], gids[1], gids[2]});
  view.groups_may_be_root = groups_may_be_outside_root(folder, users, groups);
  if (const auto uid = unprivileged_id(users)) view.unprivileged_uid = static_cast<uid_t>(*uid);
  if (const auto gid = unprivileged_id(groups)) view.unprivileged_gid = static_cast<gid_t>(*gid);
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

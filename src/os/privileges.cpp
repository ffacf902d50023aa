// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/privileges.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string_view>

namespace tavik {
namespace {

// The ids a root run takes: "nobody" and "nogroup", by number, so that no
// user database is read.
constexpr uid_t UNPRIVILEGED_UID = 65534;
constexpr gid_t UNPRIVILEGED_GID = 65534;

// The raw system calls, as glibc wraps neither. Version 3 describes each
// set in two 32-bit words, enough for every capability Linux defines; pid 0
// is the calling thread.
using CapabilityWords = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];

__user_cap_header_struct this_thread() { return {_LINUX_CAPABILITY_VERSION_3, 0}; }

// True unless the sets can be read and are all empty: a process that
// cannot tell must assume it still holds something. The ambient set needs
// no look of its own: the kernel keeps it within the permitted and
// inheritable sets.
bool may_hold_capabilities() {
  __user_cap_header_struct header = this_thread();
  CapabilityWords held = {};
  if (::syscall(SYS_capget, &header, held) != 0) return true;
  for (const auto& word : held) {
    if ((word.effective | word.permitted | word.inheritable) != 0) return true;
  }
  return false;
}

bool runs_as_root() {
  uid_t real = 0;
  uid_t effective = 0;
  uid_t saved = 0;
  if (::getresuid(&real, &effective, &saved) != 0) return true;  // cannot tell: assume the worst
  return real == 0 || effective == 0 || saved == 0;
}

// Whether the user namespace forbids setgroups to everyone in it, root
// included: an unprivileged user who makes a namespace must write "deny"
// there before mapping its group, as rootless containers do.
bool supplementary_groups_locked() {
  int fd;
  do {
    fd = ::open("/proc/self/setgroups", O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  char text[8] = {};
  ssize_t got;
  do {
    got = ::read(fd, text, sizeof text);
  } while (got < 0 && errno == EINTR);
  (void)::close(fd);
  return got > 0 && std::string_view(text, static_cast<std::size_t>(got)).starts_with("deny");
}

std::unexpected<ErrorChain> refusal(const char* message, int error) {
  return std::unexpected(ErrorChain::with_cause(message, error));
}

// Whether the effective set holds `capability`; a process that cannot tell
// is taken to hold it, so that its refusals stay refusals.
bool holds_effective(int capability) {
  __user_cap_header_struct header = this_thread();
  CapabilityWords held = {};
  if (::syscall(SYS_capget, &header, held) != 0) return true;
  const auto word = static_cast<std::size_t>(CAP_TO_INDEX(capability));
  return (held[word].effective & CAP_TO_MASK(capability)) != 0;
}

// A refusal that leaves the run as it is rather than stopping it: the id
// or group is not mapped in this user namespace (EINVAL), or the process
// was never given the capability that the change needs (EPERM without
// it), as when a container runs root with every capability dropped. Uid 0
// then stays, but it holds no capability and, with no_new_privs, can gain
// none back: it is what its caller chose to start.
bool refusal_leaves_ids_as_started(int error, int needed_capability) {
  return error == EINVAL || (error == EPERM && !holds_effective(needed_capability));
}

// Root in the first user namespace owns every root file whatever its
// capabilities, and an exec would hand it every capability again; 65534
// owns nothing that matters. Groups first, then the group id, then the
// user id: each needs a privilege that the next step gives up. In a later
// user namespace the ids may be unmapped (EINVAL) or the groups locked
// (EPERM, "deny"); root there is not the host's root, and the run goes on
// as that namespace's root, with no capability once they are dropped.
std::expected<void, ErrorChain> leave_root() {
  if (::setgroups(0, nullptr) != 0) {
    const int error = errno;
    if (!(error == EPERM && supplementary_groups_locked()) && !refusal_leaves_ids_as_started(error, CAP_SETGID)) {
      return refusal("Unable to drop supplementary groups", error);
    }
  }
  if (::setresgid(UNPRIVILEGED_GID, UNPRIVILEGED_GID, UNPRIVILEGED_GID) != 0) {
    const int error = errno;
    if (!refusal_leaves_ids_as_started(error, CAP_SETGID)) return refusal("Unable to drop the group id", error);
  }
  if (::setresuid(UNPRIVILEGED_UID, UNPRIVILEGED_UID, UNPRIVILEGED_UID) != 0) {
    const int error = errno;
    if (!refusal_leaves_ids_as_started(error, CAP_SETUID)) return refusal("Unable to drop the user id", error);
  }
  return {};
}

// After this no exec grants anything: no set-user-ID bit, no file
// capability, and not the full sets that an exec gives a uid 0 that could
// not be left. A process without a privilege has nothing to lose, so for it
// a refusal changes nothing.
std::expected<void, ErrorChain> forbid_privilege_gains(bool root) {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) return {};
  const int error = errno;
  if (!root && !may_hold_capabilities()) return {};
  return refusal("Unable to drop the right to gain privileges", error);
}

}  // namespace

std::expected<void, ErrorChain> drop_privileges() {
  const bool root = runs_as_root();
  if (root) {
    if (auto left = leave_root(); !left) return left;
  }
  if (auto forbidden = forbid_privilege_gains(root); !forbidden) return forbidden;
  return drop_all_capabilities();
}

std::expected<void, ErrorChain> drop_all_capabilities() {
  __user_cap_header_struct header = this_thread();
  CapabilityWords none = {};
  if (::syscall(SYS_capset, &header, none) == 0) return {};
  const int error = errno;
  // Dropping is always allowed, so this fails only where something forbids
  // the call itself, such as a system call filter. Where nothing is held
  // anyway (an ordinary user's run, or root's once it has left uid 0) the
  // goal is met and the run goes on; otherwise it stops here, failing
  // closed, before the untrusted table is decoded with a privilege that was
  // meant to be gone.
  if (!may_hold_capabilities()) return {};
  return refusal("Unable to drop capabilities", error);
}

}  // namespace tavik

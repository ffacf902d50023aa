// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/privileges.h"

#include <errno.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <utility>
#include <optional>

#include "os/user_namespace.h"

namespace tavik {
namespace {

// The ids a root run takes: "nobody" and "nogroup", by number, so that no
// user database is read.
constexpr uid_t UNPRIVILEGED_UID = 65534;
constexpr gid_t UNPRIVILEGED_GID = 65534;

// The raw system calls, as glibc wraps neither. Version 3 describes each
// set in two 32-bit words, enough for every capability Linux defines; pid 0
// is the calling thread.
using CapabilityWords = std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3>;

__user_cap_header_struct this_thread() { return {_LINUX_CAPABILITY_VERSION_3, 0}; }

// The process's capability sets; nullopt when they cannot be read, and the
// caller must then assume the worst.
std::optional<CapabilityWords> capability_sets() {
  __user_cap_header_struct header = this_thread();
  CapabilityWords held = {};
  if (::syscall(SYS_capget, &header, held.data()) != 0) return std::nullopt;
  return held;
}

// True unless the sets can be read and are all empty: a process that
// cannot tell must assume it still holds something. The ambient set needs
// no look of its own: the kernel keeps it within the permitted and
// inheritable sets.
bool may_hold_capabilities() {
  const auto held = capability_sets();
  if (!held) return true;
  for (const auto& word : *held) {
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

std::unexpected<ErrorChain> refusal(const char* message, int error) {
  return std::unexpected(ErrorChain::with_cause(message, error));
}

// The two capabilities that changing ids needs.
constexpr int ID_CAPABILITIES[] = {CAP_SETGID, CAP_SETUID};

bool in_set(__u32 __user_cap_data_struct::*set, const CapabilityWords& held, int capability) {
  const auto word = static_cast<std::size_t>(CAP_TO_INDEX(capability));
  return (held[word].*set & CAP_TO_MASK(capability)) != 0;
}

// What a refused id change with EPERM means, from the capability sets.
enum class PermissionRefusal {
  // Neither CAP_SETUID nor CAP_SETGID was ever given (not in the permitted
  // set), as to a container run with every capability dropped: the ids stay
  // as started.
  NeverGiven,
  // Both are permitted and one of them is not effective (a real uid 0 with
  // another effective uid): now raised into the effective set, so that the
  // change can be asked again.
  Raised,
  // Anything else: one given and the other not, both held and the change
  // refused all the same (a filter, a security module), or sets that
  // cannot be read or raised.
  Refused,
};

PermissionRefusal explain_permission_refusal() {
  auto held = capability_sets();
  if (!held) return PermissionRefusal::Refused;
  bool any_permitted = false;
  bool raised = false;
  for (const int capability : ID_CAPABILITIES) {
    if (!in_set(&__user_cap_data_struct::permitted, *held, capability)) continue;
    any_permitted = true;
    if (in_set(&__user_cap_data_struct::effective, *held, capability)) continue;
    (*held)[static_cast<std::size_t>(CAP_TO_INDEX(capability))].effective |= CAP_TO_MASK(capability);
    raised = true;
  }
  if (!any_permitted) return PermissionRefusal::NeverGiven;
  const bool both_permitted = in_set(&__user_cap_data_struct::permitted, *held, CAP_SETGID) &&
                              in_set(&__user_cap_data_struct::permitted, *held, CAP_SETUID);
  if (!both_permitted || !raised) return PermissionRefusal::Refused;
  __user_cap_header_struct header = this_thread();
  if (::syscall(SYS_capset, &header, held->data()) != 0) return PermissionRefusal::Refused;
  return PermissionRefusal::Raised;
}

// The ids a run leaves root for, and what its user namespace shows.
struct Leaving {
  uid_t uid;
  gid_t gid;
  const OutsideView& outside;
};

// One step of leaving root: a call that changes groups or ids, and the
// message of its failure.
struct IdChange {
  int (*change)(const Leaving&);
  const char* failure;
};

int drop_supplementary_groups(const Leaving&) { return ::setgroups(0, nullptr); }
int take_unprivileged_group(const Leaving& to) { return ::setresgid(to.gid, to.gid, to.gid); }
int take_unprivileged_user(const Leaving& to) { return ::setresuid(to.uid, to.uid, to.uid); }

// Groups first, then the group id, then the user id: each needs a
// privilege that the next step gives up.
constexpr IdChange LEAVING_ROOT[] = {
    {drop_supplementary_groups, "Unable to drop supplementary groups"},
    {take_unprivileged_group, "Unable to drop the group id"},
    {take_unprivileged_user, "Unable to drop the user id"},
};

// Whether a refusal of `step` (errno `error`) leaves nothing that the run
// was not started with, so that it may go on with its ids as they are:
// - EINVAL, an id that the user namespace does not map, but only outside
//   the first namespace and where its maps show that none of the ids is
//   the root outside it; the same error in the first namespace comes from
//   something else and keeps the host's root;
// - EPERM from setgroups where the namespace locks the groups (a rootless
//   container) and none of them may be the outside root: they are the
//   groups of the user who made it.
// Any other EPERM is explained by the capability sets (leave_root).
bool refusal_keeps_ids_as_started(const IdChange& step, int error, const OutsideView& outside) {
  if (error == EINVAL) return !outside.first_namespace && !outside.may_be_root();
  if (error != EPERM) return false;
  return step.change == drop_supplementary_groups && !outside.groups_may_be_root && supplementary_groups_locked();
}

// Where the ids go. In the first namespace: 65534, which owns nothing that
// matters. In another: an id that maps onto an ordinary user outside, as
// "nobody" may itself map onto the outside root. A namespace with no such
// id keeps the ids of a root that is not the outside root (the root of a
// rootless container mapping its user alone), and ends the run of one that
// may be.
using Destination = std::optional<std::pair<uid_t, gid_t>>;
std::expected<Destination, ErrorChain> destination(const OutsideView& outside) {
  if (outside.first_namespace) return std::pair{UNPRIVILEGED_UID, UNPRIVILEGED_GID};
  if (outside.unprivileged_uid && outside.unprivileged_gid) {
    return std::pair{*outside.unprivileged_uid, *outside.unprivileged_gid};
  }
  if (!outside.may_be_root()) return std::nullopt;
  return std::unexpected(ErrorChain::from_message(
      "Unable to drop root: the user namespace maps no id onto an unprivileged user outside it"));
}

// Root in the first user namespace owns every root file whatever its
// capabilities, and an exec would hand it every capability again; 65534
// owns nothing that matters. An EPERM that no namespace explains either
// leaves the ids of a root never given CAP_SETUID nor CAP_SETGID (in the
// first namespace, or in one where no id is the outside root), or is
// asked again once a permitted capability is raised, or ends the run.
std::expected<void, ErrorChain> leave_root(const PrivilegePlan& plan) {
  if (!plan.destination) return {};
  const OutsideView& outside = plan.outside;
  const Leaving to{plan.destination->first, plan.destination->second, outside};
  for (const IdChange& step : LEAVING_ROOT) {
    if (step.change(to) == 0) continue;
    int error = errno;
    if (refusal_keeps_ids_as_started(step, error, outside)) continue;
    if (error == EPERM) {
      const PermissionRefusal refused = explain_permission_refusal();
      if (refused == PermissionRefusal::NeverGiven && !outside.may_be_root()) continue;
      if (refused == PermissionRefusal::Raised) {
        if (step.change(to) == 0) continue;
        error = errno;
      }
    }
    return refusal(step.failure, error);
  }
  return {};
}

// Only a process that holds no privilege, and was not root, may go on
// where a step below is refused: it has nothing to lose.
bool started_without_privilege(bool root) { return !root && !may_hold_capabilities(); }

// From here no other user may read or trace the process (through
// /proc/PID/mem or ptrace), and no core dump is written: the table it
// decodes may be readable by root alone. Until now its capabilities, or
// its root ids, kept every other user out; a change of ids would have set
// the flag back to the system's fs.suid_dumpable, hence after leave_root
// and before the capabilities go.
std::expected<void, ErrorChain> keep_memory_private(bool root) {
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0) return {};
  const int error = errno;
  if (started_without_privilege(root)) return {};
  return refusal("Unable to make the process non-dumpable", error);
}

// After this no exec grants anything: no set-user-ID bit, no file
// capability, and not the full sets that an exec gives a uid 0 that could
// not be left.
std::expected<void, ErrorChain> forbid_privilege_gains(bool root) {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0) return {};
  const int error = errno;
  if (started_without_privilege(root)) return {};
  return refusal("Unable to drop the right to gain privileges", error);
}

}  // namespace

std::expected<PrivilegePlan, ErrorChain> plan_privilege_drop() {
  PrivilegePlan plan;
  plan.outside = view_from_outside();
  plan.root = runs_as_root() || plan.outside.may_be_root();
  plan.privileged = plan.root || may_hold_capabilities();
  if (plan.root) {
    auto to = destination(plan.outside);
    if (!to) return std::unexpected(std::move(to.error()));
    plan.destination = *to;
  }
  return plan;
}

std::expected<void, ErrorChain> drop_privileges(const PrivilegePlan& plan) {
  if (plan.root) {
    if (auto left = leave_root(plan); !left) return left;
  }
  if (auto kept = keep_memory_private(plan.root); !kept) return kept;
  if (auto forbidden = forbid_privilege_gains(plan.root); !forbidden) return forbidden;
  return drop_all_capabilities();
}

std::expected<void, ErrorChain> drop_all_capabilities() {
  __user_cap_header_struct header = this_thread();
  CapabilityWords none = {};
  if (::syscall(SYS_capset, &header, none.data()) == 0) return {};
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

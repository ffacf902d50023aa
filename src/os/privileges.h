// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <utility>

#include "error/error_chain.h"
#include "os/user_namespace.h"

namespace tavik {

// What a run will give up, decided before it reads anything: whether it is
// root (uid 0 anywhere, or ids or groups that its user namespace maps onto
// the outside root, or leaves unmapped), whether it holds anything at all
// (root, or a capability), and the ids root leaves for.
struct PrivilegePlan {
  OutsideView outside;
  bool root = false;
  bool privileged = false;
  // User and group id; nullopt where root's ids stay as started (the root
  // of a namespace whose only ids are an ordinary user's outside).
  std::optional<std::pair<uid_t, gid_t>> destination;
};

// Fails, before any privilege is used, only for a run that may be the
// outside root in a user namespace that maps no id onto an ordinary user
// (an empty map included): "Unable to drop root: the user namespace maps
// no id onto an unprivileged user outside it".
std::expected<PrivilegePlan, ErrorChain> plan_privilege_drop();

// Gives up, for good, every privilege the process holds, in this order:
// - a root process (as `plan` found it) drops its supplementary groups,
//   then takes the plan's group and user id (65534, "nobody", in the first
//   user namespace), all three of each, so that it owns no root file and
//   an exec would not make it root again;
// - the process is made non-dumpable, so that no other user can read its
//   memory or trace it;
// - no_new_privs is set, so that no exec grants a privilege back (set-user-ID
//   bits, file capabilities, root's full sets);
// - the capability sets are emptied (drop_all_capabilities).
// Where CAP_SETUID or CAP_SETGID is permitted but not effective (a real
// uid 0 with another effective uid), it is raised to change the ids. A
// root run keeps its ids only where that leaves nothing it was not started
// with: a user namespace whose id maps show that none of its ids is the
// root outside it, and which refuses an id it does not map (EINVAL); a
// namespace that locks the supplementary groups (setgroups gives EPERM
// while /proc/self/setgroups says "deny") where none of them may be the
// outside root; and a root that was never given either CAP_SETUID or
// CAP_SETGID (EPERM with neither permitted), as a container run with every
// capability dropped, where it is not the outside root of a namespace.
// Such a run keeps its ids with no capability and no way to gain one. Any
// other refusal, among them EINVAL in the first namespace or where the maps
// show the outside root, and a root given one of the two capabilities and
// not the other, fails with its own "Unable to ..." message over the
// operating-system error, so that nothing is decoded with a privilege meant
// to be gone. A process that is
// not root and holds no capability always succeeds.
std::expected<void, ErrorChain> drop_privileges(const PrivilegePlan& plan);

// Empties the effective, permitted and inheritable capability sets of the
// process (which, single-threaded, is its one thread), so that nothing it
// does afterwards has a privilege. The ambient set empties with them. A
// process that holds no capability always succeeds. Fails with
// "Unable to drop capabilities" over the operating-system error only when
// the sets could not be emptied and some capability may still be held.
std::expected<void, ErrorChain> drop_all_capabilities();

}  // namespace tavik

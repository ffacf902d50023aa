// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <expected>

#include "error/error_chain.h"

namespace tavik {

// Gives up, for good, every privilege the process holds, in this order:
// - a process with a user id 0 (real, effective or saved) drops its
//   supplementary groups, then takes group and user id 65534 ("nobody"),
//   all three of each, so that it owns no root file and an exec would not
//   make it root again;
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
// while /proc/self/setgroups says "deny"); and a root that was never given
// either CAP_SETUID or CAP_SETGID (EPERM with neither permitted), as a
// container run with every capability dropped. Such a run keeps its ids
// with no capability and no way to gain one. Any other refusal, among them
// EINVAL where the maps cannot be read or show the outside root, and a
// root given one of the two capabilities and not the other, fails with its
// own "Unable to ..." message over the operating-system error, so that
// nothing is decoded with a privilege meant to be gone. A process that is
// not root and holds no capability always succeeds.
std::expected<void, ErrorChain> drop_privileges();

// Empties the effective, permitted and inheritable capability sets of the
// process (which, single-threaded, is its one thread), so that nothing it
// does afterwards has a privilege. The ambient set empties with them. A
// process that holds no capability always succeeds. Fails with
// "Unable to drop capabilities" over the operating-system error only when
// the sets could not be emptied and some capability may still be held.
std::expected<void, ErrorChain> drop_all_capabilities();

}  // namespace tavik

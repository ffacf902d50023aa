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
// - no_new_privs is set, so that no exec grants a privilege back (set-user-ID
//   bits, file capabilities, root's full sets);
// - the capability sets are emptied (drop_all_capabilities).
// Three refusals are accepted, since none leaves a privilege that the
// process was given: from a user namespace that is not the first, whose
// root is not the host's root, an id that the namespace does not map
// (EINVAL) and supplementary groups that it locks (setgroups gives EPERM
// while /proc/self/setgroups says "deny"); and EPERM from a root that was
// started without the capability that the change needs (CAP_SETGID,
// CAP_SETUID), as a container run with every capability dropped is. Such a
// run keeps uid 0 with no capability and no way to gain one. Any other
// refusal fails with its own "Unable to drop ..." message over the
// operating-system error, so that nothing is decoded with a privilege
// meant to be gone. A process that is not root and holds no capability
// always succeeds.
std::expected<void, ErrorChain> drop_privileges();

// Empties the effective, permitted and inheritable capability sets of the
// process (which, single-threaded, is its one thread), so that nothing it
// does afterwards has a privilege. The ambient set empties with them. A
// process that holds no capability always succeeds. Fails with
// "Unable to drop capabilities" over the operating-system error only when
// the sets could not be emptied and some capability may still be held.
std::expected<void, ErrorChain> drop_all_capabilities();

}  // namespace tavik

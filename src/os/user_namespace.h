// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

namespace tavik {

// Which of the two id maps of a user namespace.
enum class IdMap { Users, Groups };

// Whether the user namespace of the process may hold the root of the
// namespace around it: true when /proc/self/uid_map (or gid_map) maps the
// outside id 0 onto some id here, as the first namespace and one that maps
// root onto root both do, and true too when the map cannot be read from a
// real /proc (the process cannot tell). False only where the kernel's own
// map shows that no id here is the outside root, as in a rootless
// container. The outside is the namespace that made this one: a namespace
// nested in a rootless one, mapping root onto that one's root, counts as
// holding root, and its run refuses rather than guess.
bool namespace_may_hold_outside_root(IdMap map);

// Whether the user namespace forbids setgroups to everyone in it, root
// included (/proc/self/setgroups says "deny"): an unprivileged user who
// makes a namespace must say so before mapping its group, as rootless
// containers do. False when /proc/self/setgroups cannot be read.
bool supplementary_groups_locked();

}  // namespace tavik

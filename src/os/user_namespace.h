// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <sys/types.h>

#include <optional>

namespace tavik {

// How the ids of the process stand against the root of the user namespace
// around its own, as the process's own /proc (os/own_proc.h) shows them.
// In a user namespace other than the first, an id that looks ordinary may
// be the outside root (a namespace made by root with `--uid 1000`, or with
// no map at all), and the ids "nobody" may map onto it. Only the namespace
// that made this one can be seen: a namespace nested deeper cannot see
// through its parent to the host.
struct OutsideView {
  // True in the first user namespace, whose ids are the host's own, and
  // where /proc cannot show the namespace (absent, not procfs, another
  // process's): the process then judges by its ids alone, as root can
  // hide /proc only from itself.
  bool first_namespace = true;
  // Outside the first namespace: some user or group id (real, effective or
  // saved) maps onto the outside 0, or is not mapped (the map says nothing
  // about it).
  bool ids_may_be_root = false;
  // The same for a supplementary group. One that is not mapped counts as
  // the outside root unless an ordinary user made the namespace: such a
  // user has only their own groups to bring.
  bool groups_may_be_root = false;
  // Ids of this namespace that map onto a non-zero outside id: 65534 where
  // it does, else the lowest such id; nullopt where none does.
  std::optional<uid_t> unprivileged_uid;
  std::optional<gid_t> unprivileged_gid;

  bool may_be_root() const { return !first_namespace && (ids_may_be_root || groups_may_be_root); }
};

OutsideView view_from_outside();

// Whether the user namespace forbids setgroups to everyone in it, root
// included (/proc/self/setgroups says "deny"): an unprivileged user who
// makes a namespace must say so before mapping its group, as rootless
// containers do. False when /proc/self/setgroups cannot be read.
bool supplementary_groups_locked();

}  // namespace tavik

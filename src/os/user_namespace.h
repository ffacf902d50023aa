// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <sys/types.h>

#include <optional>

namespace tavik {

// How the ids of the process stand against the host's root, as the
// process's own /proc (os/own_proc.h) shows them. In a user namespace other
// than the first, an id that looks ordinary may be the host's root (a
// namespace made by root with `--uid 1000`, or with no map at all), and
// "nobody" may be mapped onto it. The owner of the proc file system's root
// says which id of this namespace the host's root is, through any number
// of namespaces around it; the maps say which ids the namespace has to
// drop to.
struct OutsideView {
  // True in the first user namespace, whose ids are the host's own, and
  // where /proc cannot show the namespace (absent, not procfs, another
  // process's): the process then judges by its ids alone, as root can
  // hide /proc only from itself.
  bool first_namespace = true;
  // Outside the first namespace: some user or group id (real, effective or
  // saved) is the host's root, or cannot be told from it (an id the
  // namespace does not map, where it does not map the host's root either).
  bool ids_may_be_root = false;
  // The same for a supplementary group. One that is not mapped counts as
  // the host's root group unless an ordinary user made the namespace: such
  // a user has only their own groups to bring.
  bool groups_may_be_root = false;
  // Mapped ids of this namespace that are not the host's root: 65534 where
  // it is one, else the lowest such id; nullopt where none is.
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

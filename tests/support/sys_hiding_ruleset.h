// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// A Landlock ruleset under which a process may read every file but those
// below /sys: the firmware tables, wherever they are, cannot be opened for
// reading there (EACCES). The sandbox confines its plain processes with it
// (sandbox.h), so that a run of the tool outside a namespace of its own
// can never read the machine's real tables.

#include <optional>
#include <string>

namespace tavik::fixtures {

struct SysHidingRuleset {
  int fd = -1;          // close-on-exec, kept for the whole test process
  std::string problem;  // why there is none (no Landlock here), or empty
};

// Made once, on the first call.
const SysHidingRuleset& sys_hiding_ruleset();

}  // namespace tavik::fixtures

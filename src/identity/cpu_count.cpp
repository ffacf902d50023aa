// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/cpu_count.h"

#include <sys/sysinfo.h>

#include <string>

namespace tavik {

// get_nprocs counts the processors online in the whole system, as the
// kernel lists them in /sys/devices/system/cpu/online or, failing that,
// /proc/stat. The affinity mask would shrink the count under taskset or a
// container's CPU set, and the configured count would include offline
// processors; neither describes the machine. Where both files are hidden
// (in a mount namespace the caller controls), glibc falls back to the
// affinity mask, and to a guess of its own where even that is refused: the
// count is then whatever it says.
std::expected<std::uint32_t, ErrorChain> logical_cpu_count() {
  const int count = get_nprocs();
  // glibc never reports fewer than one; should a C library do so anyway,
  // failing beats printing 0 or a negative number wrapped to a huge one.
  if (count < 1) {
    return std::unexpected(ErrorChain::from_message("Unable to get logical CPU count: the system reported " +
                                                    std::to_string(count) + " online processors"));
  }
  return static_cast<std::uint32_t>(count);
}

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "pinned_to_one_cpu.h"

#include <cstddef>

namespace tavik::fixtures {

PinnedToOneCpu::PinnedToOneCpu() {
  CPU_ZERO(&original_);
  // When the mask cannot be read, nothing changes and pinned_ stays false, so the destructor has
  // nothing to restore.
  if (::sched_getaffinity(0, sizeof original_, &original_) != 0) return;
  for (std::size_t cpu = 0; cpu < static_cast<std::size_t>(CPU_SETSIZE); ++cpu) {
    if (!CPU_ISSET(cpu, &original_)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // The lowest-numbered allowed processor is kept: for example, an allowed set {2, 3, 5} becomes
    // {2}. Only a successful narrowing sets pinned_.
    pinned_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
    return;
  }
}

PinnedToOneCpu::~PinnedToOneCpu() {
  // The saved mask is put back only after a narrowing that took effect.
  if (pinned_) ::sched_setaffinity(0, sizeof original_, &original_);
}

}  // namespace tavik::fixtures

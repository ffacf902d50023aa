// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <sched.h>

namespace tavik::fixtures {

// Narrows the calling thread, and so every child it starts afterwards, to
// the first processor it may run on, as `taskset -c` or a container's CPU
// set would; restores the mask when it goes.
class PinnedToOneCpu {
 public:
  PinnedToOneCpu();
  ~PinnedToOneCpu();
  PinnedToOneCpu(const PinnedToOneCpu&) = delete;
  PinnedToOneCpu& operator=(const PinnedToOneCpu&) = delete;

  bool pinned() const { return pinned_; }

 private:
  cpu_set_t original_;
  bool pinned_ = false;
};

}  // namespace tavik::fixtures

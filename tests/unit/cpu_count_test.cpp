// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/cpu_count.h"

#include <sched.h>

#include <cstddef>

#include <gtest/gtest.h>

#include <string>

#include "online_cpus.h"
#include "processor_count_override.h"

namespace tavik {
namespace {

// Narrows the calling thread to one processor while it lives, as taskset or
// a container's CPU set would.
class PinnedToOneCpu {
 public:
  PinnedToOneCpu() {
    CPU_ZERO(&original_);
    pinned_ = sched_getaffinity(0, sizeof original_, &original_) == 0 && pin_to_first(original_);
  }
  ~PinnedToOneCpu() {
    if (pinned_) sched_setaffinity(0, sizeof original_, &original_);
  }
  PinnedToOneCpu(const PinnedToOneCpu&) = delete;
  PinnedToOneCpu& operator=(const PinnedToOneCpu&) = delete;

  bool pinned() const { return pinned_; }

 private:
  static bool pin_to_first(const cpu_set_t& allowed) {
    for (std::size_t cpu = 0; cpu < static_cast<std::size_t>(CPU_SETSIZE); ++cpu) {
      if (!CPU_ISSET(cpu, &allowed)) continue;
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      return sched_setaffinity(0, sizeof one, &one) == 0;
    }
    return false;
  }

  cpu_set_t original_;
  bool pinned_ = false;
};

TEST(LogicalCpuCount, CountsOnlineProcessorsWhateverTheAffinityMask) {
  const auto online = testing::online_cpus_from_sysfs();
  if (!online) GTEST_SKIP() << "/sys/devices/system/cpu/online cannot be read here";

  const auto count = logical_cpu_count();
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, *online);

  PinnedToOneCpu pin;
  ASSERT_TRUE(pin.pinned());
  const auto pinned_count = logical_cpu_count();
  ASSERT_TRUE(pinned_count) << pinned_count.error().message();
  EXPECT_EQ(*pinned_count, *online);
}

// No real system reports fewer than one processor; if one did, printing 0 or
// a negative count wrapped to four billion would be a wrong answer.
TEST(LogicalCpuCount, FailsRatherThanReportingNoProcessors) {
  for (const int reported : {0, -1}) {
    testing::ProcessorCountOverride override_count(reported);
    const auto count = logical_cpu_count();
    ASSERT_FALSE(count) << reported << " gave " << *count;
    EXPECT_EQ(count.error().message(), "Unable to get logical CPU count: the system reported " +
                                           std::to_string(reported) + " online processors");
    EXPECT_FALSE(count.error().cause().has_value());
  }
}

}  // namespace
}  // namespace tavik

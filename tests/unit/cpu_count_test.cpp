// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/cpu_count.h"

#include <stdio.h>

#include <gtest/gtest.h>

#include <string>

#include "online_cpus.h"
#include "pinned_to_one_cpu.h"
#include "processor_count_override.h"

namespace tavik {
namespace {

TEST(LogicalCpuCount, CountsOnlineProcessorsWhateverTheAffinityMask) {
  const auto online = fixtures::online_cpus_from_sysfs();
  if (!online) GTEST_SKIP() << "/sys/devices/system/cpu/online cannot be read here";

  const auto count = logical_cpu_count();
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, *online);

  const fixtures::PinnedToOneCpu pin;
  ASSERT_TRUE(pin.pinned());
  // nproc counts the affinity mask: the narrowing is real, and reaches a
  // child.
  std::string nproc;
  if (FILE* command = popen("nproc", "r")) {
    char buffer[64];
    while (fgets(buffer, sizeof buffer, command) != nullptr) nproc += buffer;
    pclose(command);
  }
  EXPECT_EQ(nproc, "1\n");
  const auto pinned_count = logical_cpu_count();
  ASSERT_TRUE(pinned_count) << pinned_count.error().message();
  EXPECT_EQ(*pinned_count, *online);
}

// No real system reports fewer than one processor; if one did, printing 0 or
// a negative count wrapped to four billion would be a wrong answer.
TEST(LogicalCpuCount, FailsRatherThanReportingNoProcessors) {
  for (const int reported : {0, -1}) {
    fixtures::ProcessorCountOverride override_count(reported);
    const auto count = logical_cpu_count();
    ASSERT_FALSE(count) << reported << " gave " << *count;
    EXPECT_EQ(count.error().message(), "Unable to get logical CPU count: the system reported " +
                                           std::to_string(reported) + " online processors");
    EXPECT_FALSE(count.error().cause().has_value());
  }
}

}  // namespace
}  // namespace tavik

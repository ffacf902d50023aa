// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/run_mode.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

struct ModeCase {
  Options options;
  RunMode expected;
};

// Cases show the precedence Version over Report over Uuid over Cpus, with Serial when none is set;
// verbose alone never changes the mode, as {verbose} still gives Serial.
TEST(ChooseMode, FollowsPrecedence) {
  const ModeCase cases[] = {
      {{}, RunMode::Serial},
      {{.verbose = true}, RunMode::Serial},
      {{.cpus = true}, RunMode::Cpus},
      {{.uuid = true, .cpus = true}, RunMode::Uuid},
      {{.uuid = true, .report = true, .cpus = true}, RunMode::Report},
      {{.report = true}, RunMode::Report},
      {{.verbose = true, .uuid = true, .report = true, .cpus = true, .version = true}, RunMode::Version},
      {{.version = true}, RunMode::Version},
  };
  for (const auto& c : cases) {
    // The loop has no case index, so each failure prints every flag to show which case broke.
    EXPECT_EQ(choose_mode(c.options), c.expected)
        << "verbose=" << c.options.verbose << " uuid=" << c.options.uuid << " report=" << c.options.report
        << " cpus=" << c.options.cpus << " version=" << c.options.version;
  }
}

}  // namespace
}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "error/error_report.h"

#include <errno.h>
#include <string.h>

#include <gtest/gtest.h>

namespace tavik {
namespace {

// With no cause, the report is "Error: ", then the message and one line feed, with no blank line
// and no "Caused by:" block.
TEST(ErrorReport, WithoutCauseIsOneLine) {
  EXPECT_EQ(error_report(ErrorChain::from_message("DMI: missing system")), "Error: DMI: missing system\n");
}

TEST(ErrorReport, WithCauseHasCausedByBlock) {
  const auto error = ErrorChain::with_cause("Can't open /sys/firmware/dmi/tables/DMI", ENOENT);
  // The cause comes after a blank line and "Caused by:", indented four spaces. It is the system's
  // text for the number, followed by the number itself (2 for ENOENT).
  EXPECT_EQ(error_report(error), std::string("Error: Can't open /sys/firmware/dmi/tables/DMI\n\nCaused by:\n    ") +
                                     strerror(ENOENT) + " (os error 2)\n");
}

TEST(ErrorChain, CauseIsSystemDescriptionAndNumber) {
  const auto error = ErrorChain::with_cause("Can't open x", EACCES);
  EXPECT_EQ(error.message(), "Can't open x");
  ASSERT_TRUE(error.cause().has_value());
  EXPECT_EQ(*error.cause(), "Permission denied (os error 13)");
  EXPECT_FALSE(ErrorChain::from_message("m").cause().has_value());
}

// A number the system has no name for still gives a cause line, carrying the number twice.
TEST(ErrorChain, UnknownErrorNumberStillRenders) {
  EXPECT_EQ(os_error_text(99999), "Unknown error 99999 (os error 99999)");
}

}  // namespace
}  // namespace tavik

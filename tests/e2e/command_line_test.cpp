// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The command line through the real binary: that it prints what parsing
// returns (tests/unit/command_line_test.cpp holds the rules themselves) on
// standard output with the empty line printing adds, ends with status 0 or
// 1, names the usage after argv[0], and runs with an empty argv. Every run
// here happens on a machine without firmware tables unless said otherwise:
// a usage request or a command-line error must end the process before
// anything is read, so the error report of a missing file would show on
// standard error if the tool went further.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sandbox_fixture.h"
#include "usage_text.h"

namespace tavik::fixtures {
namespace {

struct CommandLineCase {
  std::vector<std::string> argv;
  std::string out;
  int status;
};

void expect_outcome(const CommandLineCase& c) {
  const auto run = Sandbox().run(c.argv);
  EXPECT_EQ(run.out, c.out) << describe(c.argv) << run;
  EXPECT_EQ(run.err, "") << describe(c.argv) << run;
  EXPECT_EQ(run.status, c.status) << describe(c.argv) << run;
}

class CommandLine : public NoTableRunTest {};
class EmptyArgv : public SandboxTest {};

TEST_F(CommandLine, UsageRequestPrintsTheUsageNamedAfterArgv0AndSucceeds) {
  const CommandLineCase cases[] = {
      // Neither the version line nor a log line: the request wins.
      {{"tavik-serial", "-V", "-v", "--help"}, expected_usage("tavik-serial") + "\n", 0},
      {{"/opt/x/machine-id", "help"}, expected_usage("machine-id") + "\n", 0},
  };
  for (const CommandLineCase& c : cases) expect_outcome(c);
}

TEST_F(CommandLine, ErrorIsPrintedOnStandardOutputWithStatus1) {
  const CommandLineCase cases[] = {
      // The text ends with its own line feed, so printing leaves an empty line.
      {{"tavik-serial", "-x", "--help"}, "Unrecognized argument: -x\n\n", 1},
      {{"tavik-serial", "--help", "-v"}, "Trailing arguments are not allowed after `help`.\n", 1},
  };
  for (const CommandLineCase& c : cases) expect_outcome(c);
}

TEST_F(EmptyArgv, RunsTheDefaultMode) {
  // With no arguments at all there is no option either, so the serial
  // number mode runs. (Linux hands such a process one empty argv[0].)
  const auto run = Sandbox().with_firmware(sample_firmware()).run({});
  EXPECT_EQ(run.out, std::string(SAMPLE_SERIAL) + "\n") << run;
  EXPECT_EQ(run.err, "") << run;
  EXPECT_EQ(run.status, 0) << run;
}

}  // namespace
}  // namespace tavik::fixtures

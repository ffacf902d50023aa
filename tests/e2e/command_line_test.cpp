// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The command line through the real binary: the usage text, both error
// texts, "--", the usage request, the command name taken from argv[0] and
// an empty argv. Every run here happens on a machine without firmware tables
// unless said otherwise: a usage request or a command-line error must end
// the process before anything is read, so the error report of a missing
// file would show on standard error if the tool went further.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sandbox_fixture.h"

namespace tavik::testing {
namespace {

// The usage text as a user sees it, byte for byte, with the empty line that
// printing adds after it.
std::string usage_output(const std::string& command_name) {
  return "Usage: " + command_name +
         " [-v] [-u] [-r] [-c] [-V]\n"
         "\n"
         "Calculates a machine serial number. Requires CAP_DAC_OVERRIDE capability.\n"
         "\n"
         "Options:\n"
         "  -v, --verbose     make output verbose\n"
         "  -u, --uuid        print system-uuid instead of serial number\n"
         "  -r, --report      print full report for vendor\n"
         "  -c, --cpus        print logical CPU count\n"
         "  -V, --version     print version information, then exit\n"
         "  --help            display usage information\n"
         "\n";
}

// This one ends with its own line feed, so printing leaves an empty line.
std::string unrecognized_output(const std::string& argument) {
  return "Unrecognized argument: " + argument + "\n\n";
}

// This one does not: one line only.
const std::string TRAILING_AFTER_HELP_OUTPUT = "Trailing arguments are not allowed after `help`.\n";

struct CommandLineCase {
  std::vector<std::string> arguments;  // after argv[0]
  std::string out;
  int status;
};

void expect_outcome(const CommandLineCase& c) {
  std::vector<std::string> argv = {"tavik-serial"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  const auto run = Sandbox().run(argv);
  EXPECT_EQ(run.out, c.out) << describe(c.arguments) << run;
  EXPECT_EQ(run.err, "") << describe(c.arguments) << run;
  EXPECT_EQ(run.status, c.status) << describe(c.arguments) << run;
}

class CommandLine : public SandboxTest {};

TEST_F(CommandLine, UsageRequestPrintsUsageAndSucceeds) {
  const std::string usage = usage_output("tavik-serial");
  const CommandLineCase cases[] = {
      {{"--help"}, usage, 0},
      {{"help"}, usage, 0},
      {{"help", "--help"}, usage, 0},
      // The usage request wins over every flag, -V and -v included (no
      // version line, no log line).
      {{"-V", "--help"}, usage, 0},
      {{"-v", "-r", "--help"}, usage, 0},
      {{"-v", "--verbose", "-v", "help"}, usage, 0},
      // "help" and "--help" are recognised even after "--"; a "--" after
      // them is still just the end of the options.
      {{"--help", "--"}, usage, 0},
      {{"--", "--help"}, usage, 0},
      {{"--", "help"}, usage, 0},
      {{"--help", "--", "help"}, usage, 0},
  };
  for (const CommandLineCase& c : cases) expect_outcome(c);
}

TEST_F(CommandLine, UnrecognizedArgumentIsReportedOnStdout) {
  const CommandLineCase cases[] = {
      // No combined short options, abbreviations, attached values, or
      // short form of --help; names are case-sensitive.
      {{"-vu"}, unrecognized_output("-vu"), 1},
      {{"-h"}, unrecognized_output("-h"), 1},
      {{"--verb"}, unrecognized_output("--verb"), 1},
      {{"--verbose=1"}, unrecognized_output("--verbose=1"), 1},
      {{"-V2"}, unrecognized_output("-V2"), 1},
      {{"-U"}, unrecognized_output("-U"), 1},
      {{"--Help"}, unrecognized_output("--Help"), 1},
      {{"HELP"}, unrecognized_output("HELP"), 1},
      {{"-"}, unrecognized_output("-"), 1},
      {{" -v"}, unrecognized_output(" -v"), 1},
      // An empty argument: the line ends right after the colon and space.
      {{""}, unrecognized_output(""), 1},
      // No positional arguments, not even after a usage request.
      {{"extra"}, unrecognized_output("extra"), 1},
      {{"--help", "extra"}, unrecognized_output("extra"), 1},
      // After "--" every argument but the help words is a positional one.
      {{"--", "-v"}, unrecognized_output("-v"), 1},
      {{"--", "--"}, unrecognized_output("--"), 1},
      {{"--help", "--", "-v"}, unrecognized_output("-v"), 1},
      // The first error wins: no usage text, no version line, and later
      // arguments are not looked at.
      {{"-x", "--help"}, unrecognized_output("-x"), 1},
      {{"-V", "-x"}, unrecognized_output("-x"), 1},
      {{"-x", "-y"}, unrecognized_output("-x"), 1},
      {{"-x", "--help", "-v"}, unrecognized_output("-x"), 1},
      // Arguments are bytes: text that is not UTF-8 is echoed unchanged.
      {{"\xFF\xFE"}, unrecognized_output("\xFF\xFE"), 1},
      {{"-\xC3\x28"}, unrecognized_output("-\xC3\x28"), 1},
      {{"--help", "\x80"}, unrecognized_output("\x80"), 1},
  };
  for (const CommandLineCase& c : cases) expect_outcome(c);
}

TEST_F(CommandLine, OptionAfterHelpIsATrailingArgument) {
  const CommandLineCase cases[] = {
      {{"--help", "-v"}, TRAILING_AFTER_HELP_OUTPUT, 1},
      {{"help", "-V"}, TRAILING_AFTER_HELP_OUTPUT, 1},
      // Checked before the option table: unknown options count the same.
      {{"help", "-x"}, TRAILING_AFTER_HELP_OUTPUT, 1},
      {{"help", "-"}, TRAILING_AFTER_HELP_OUTPUT, 1},
      {{"-v", "help", "--verbose=1"}, TRAILING_AFTER_HELP_OUTPUT, 1},
  };
  for (const CommandLineCase& c : cases) expect_outcome(c);
}

TEST_F(CommandLine, CommandNameIsTheLastComponentOfArgv0) {
  struct NameCase {
    std::string argv0;
    std::string command_name;
  };
  const NameCase cases[] = {
      {"tavik-serial", "tavik-serial"},
      {"/opt/x/tavik-serial", "tavik-serial"},
      {"./tavik-serial", "tavik-serial"},
      {"bin/tavik-serial/", "tavik-serial"},
      {"bin//tavik-serial/./", "tavik-serial"},
      {"/usr/sbin/machine-id", "machine-id"},
      {"na\xFFme", "na\xFFme"},
      // No last component to take: the whole path, unchanged.
      {"..", ".."},
      {"/opt/x/..", "/opt/x/.."},
      {"/", "/"},
      {".", "."},
      {"", ""},
  };
  for (const NameCase& c : cases) {
    const auto run = Sandbox().run({c.argv0, "--help"});
    EXPECT_EQ(run.out, usage_output(c.command_name)) << "argv[0]: [" << c.argv0 << "]" << run;
    EXPECT_EQ(run.status, 0) << "argv[0]: [" << c.argv0 << "]" << run;
  }
}

TEST_F(CommandLine, EmptyArgvRunsTheDefaultMode) {
  // With no arguments at all there is no option either, so the serial
  // number mode runs. (Linux hands such a process one empty argv[0].)
  const auto run = Sandbox().with_firmware(sample_firmware()).run({});
  EXPECT_EQ(run.out, "F0943DE14781E85F74128E43836211A7\n") << run;
  EXPECT_EQ(run.err, "") << run;
  EXPECT_EQ(run.status, 0) << run;
}

TEST_F(CommandLine, NoArgumentsAndDoubleDashRunTheDefaultMode) {
  for (const std::vector<std::string>& argv : {std::vector<std::string>{"tavik-serial"},
                                               std::vector<std::string>{"tavik-serial", "--"}}) {
    const auto run = Sandbox().with_firmware(sample_firmware()).run(argv);
    EXPECT_EQ(run.out, "F0943DE14781E85F74128E43836211A7\n") << describe(argv) << run;
    EXPECT_EQ(run.status, 0) << describe(argv) << run;
  }
}

}  // namespace
}  // namespace tavik::testing

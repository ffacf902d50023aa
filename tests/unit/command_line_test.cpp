// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The command-line rules, on values: which arguments give which options,
// which give the usage request, and which give which error, and the command
// name taken from the program path. The end-to-end tests show only that the
// binary prints what parsing returns and ends with its status.

#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "usage_text.h"

namespace tavik {
namespace {

using Parsed = std::expected<Options, UsageExit>;

std::string describe(const std::vector<std::string_view>& arguments) {
  std::string text = "arguments:";
  for (std::string_view argument : arguments) text.append(" [").append(argument).append("]");
  return text;
}

void expect_parsed(const std::vector<std::string_view>& arguments, const Parsed& expected) {
  const Parsed parsed = parse_command_line("tavik-serial", arguments);
  ASSERT_EQ(parsed.has_value(), expected.has_value()) << describe(arguments);
  if (parsed) {
    EXPECT_EQ(*parsed, *expected) << describe(arguments);
  } else {
    EXPECT_EQ(parsed.error().text, expected.error().text) << describe(arguments);
    EXPECT_EQ(parsed.error().is_error, expected.error().is_error) << describe(arguments);
  }
}

Parsed usage() { return std::unexpected(UsageExit{fixtures::expected_usage("tavik-serial"), false}); }

// This one ends with its own line feed, so printing leaves an empty line.
Parsed unrecognized(const std::string& argument) {
  return std::unexpected(UsageExit{"Unrecognized argument: " + argument + "\n", true});
}

// This one does not: one line only.
Parsed trailing_after_help() {
  return std::unexpected(UsageExit{"Trailing arguments are not allowed after `help`.", true});
}

TEST(ParseCommandLine, SwitchesSetTheirOptions) {
  const struct {
    std::vector<std::string_view> arguments;
    Options options;
  } cases[] = {
      {{}, {}},
      {{"--"}, {}},
      {{"-v"}, {.verbose = true}},
      {{"--verbose"}, {.verbose = true}},
      {{"-u"}, {.uuid = true}},
      {{"--uuid"}, {.uuid = true}},
      {{"-r"}, {.report = true}},
      {{"--report"}, {.report = true}},
      {{"-c"}, {.cpus = true}},
      {{"--cpus"}, {.cpus = true}},
      {{"-V"}, {.version = true}},
      {{"--version"}, {.version = true}},
      // Repeats change nothing; "--" may close any list.
      {{"-u", "-u", "--uuid", "--"}, {.uuid = true}},
      {{"-v", "-r", "-u", "-c", "-V"}, {.verbose = true, .uuid = true, .report = true, .cpus = true, .version = true}},
  };
  for (const auto& c : cases) expect_parsed(c.arguments, c.options);
}

TEST(ParseCommandLine, UsageRequestWinsOverEveryOption) {
  const std::vector<std::string_view> cases[] = {
      {"--help"},
      {"help"},
      {"help", "--help"},
      // No version line, no log: the usage request wins over -V and -v.
      {"-V", "--help"},
      {"-v", "-r", "--help"},
      {"-v", "--verbose", "-v", "help"},
      // "help" and "--help" are recognised even after "--"; a "--" after
      // them is still just the end of the options.
      {"--help", "--"},
      {"--", "--help"},
      {"--", "help"},
      {"--help", "--", "help"},
  };
  for (const auto& arguments : cases) expect_parsed(arguments, usage());
}

TEST(ParseCommandLine, UnrecognizedArgument) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string reported;
  } cases[] = {
      // No combined short options, abbreviations, attached values, or
      // short form of --help; names are case-sensitive.
      {{"-vu"}, "-vu"},
      {{"-h"}, "-h"},
      {{"--verb"}, "--verb"},
      {{"--verbose=1"}, "--verbose=1"},
      {{"-V2"}, "-V2"},
      {{"-U"}, "-U"},
      {{"--Help"}, "--Help"},
      {{"HELP"}, "HELP"},
      {{"-"}, "-"},
      {{" -v"}, " -v"},
      // An empty argument: the line ends right after the colon and space.
      {{""}, ""},
      // No positional arguments, not even after a usage request.
      {{"extra"}, "extra"},
      {{"--help", "extra"}, "extra"},
      // After "--" every argument but the help words is a positional one.
      {{"--", "-v"}, "-v"},
      {{"--", "--"}, "--"},
      {{"--help", "--", "-v"}, "-v"},
      // The first error wins: no usage text, no version line, and later
      // arguments are not looked at.
      {{"-x", "--help"}, "-x"},
      {{"-V", "-x"}, "-x"},
      {{"-x", "-y"}, "-x"},
      {{"-x", "--help", "-v"}, "-x"},
      // Arguments are bytes: text that is not UTF-8 is echoed unchanged.
      {{"\xFF\xFE"}, "\xFF\xFE"},
      {{"-\xC3\x28"}, "-\xC3\x28"},
      {{"--help", "\x80"}, "\x80"},
  };
  for (const auto& c : cases) expect_parsed(c.arguments, unrecognized(c.reported));
}

TEST(ParseCommandLine, OptionAfterHelpIsATrailingArgument) {
  const std::vector<std::string_view> cases[] = {
      {"--help", "-v"},
      {"help", "-V"},
      // Checked before the option table: unknown options count the same.
      {"help", "-x"},
      {"help", "-"},
      {"-v", "help", "--verbose=1"},
  };
  for (const auto& arguments : cases) expect_parsed(arguments, trailing_after_help());
}

TEST(CommandNameFromPath, IsTheLastComponent) {
  const struct {
    std::string_view path;
    std::string_view command_name;
  } cases[] = {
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
  for (const auto& c : cases) EXPECT_EQ(command_name_from_path(c.path), c.command_name) << "[" << c.path << "]";
}

TEST(OptionsFromProcess, NamesTheUsageAfterTheProgramPath) {
  const char* const argv[] = {"/opt/x/tavik-serial", "--help", nullptr};
  const Parsed parsed = options_from_process(2, argv);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().text, fixtures::expected_usage("tavik-serial"));
}

// A process can be started with no arguments at all (argc 0; Linux 5.18
// and later hand it one empty argv[0] instead): there is no option then,
// and no path to name the usage after.
TEST(OptionsFromProcess, EmptyArgvGivesNoOption) {
  const char* const argv[] = {nullptr};
  const Parsed parsed = options_from_process(0, argv);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, Options{});
}

}  // namespace
}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/options.h"

#include <array>
#include <vector>

namespace tavik {
namespace {

// With no arguments at all there is no program path to take a name from.
constexpr std::string_view DEFAULT_COMMAND_NAME = "tavik-serial";

// One spelling of a switch and the Options member it sets; the member pointer lets one search over
// SWITCHES set any of the five flags.
struct Switch {
  std::string_view name;
  bool Options::*flag;
};

// Searched in this order; short and long names set the same flag.
constexpr std::array<Switch, 10> SWITCHES = {{
    {"-v", &Options::verbose},
    {"--verbose", &Options::verbose},
    {"-u", &Options::uuid},
    {"--uuid", &Options::uuid},
    {"-r", &Options::report},
    {"--report", &Options::report},
    {"-c", &Options::cpus},
    {"--cpus", &Options::cpus},
    {"-V", &Options::version},
    {"--version", &Options::version},
}};

// The text of a command-line error, which the caller ends with status 1 rather than the 0 of a
// usage request.
UsageExit command_line_error(std::string text) { return UsageExit{std::move(text), true}; }

// The caller adds another line break, so this error is followed by an empty line.
UsageExit unrecognized(std::string_view argument) {
  std::string text = "Unrecognized argument: ";
  text += argument;
  text += '\n';
  return command_line_error(std::move(text));
}

// Checked before the "--" test, so a help word is taken anywhere, even after "--".
bool is_help_word(std::string_view argument) { return argument == "help" || argument == "--help"; }

}  // namespace

std::expected<Options, UsageExit> parse_command_line(std::string_view command_name,
                                                     std::span<const std::string_view> arguments) {
  Options options;
  bool usage_requested = false;
  bool options_ended = false;
  for (std::string_view argument : arguments) {
    if (is_help_word(argument)) {
      usage_requested = true;
      continue;
    }
    if (!options_ended && argument.starts_with('-')) {
      if (argument == "--") {
        options_ended = true;
        continue;
      }
      // Only a dash argument after a help word lands here; a later plain word is reported as
      // unrecognized.
      if (usage_requested) {
        return std::unexpected(command_line_error("Trailing arguments are not allowed after `help`."));
      }
      const Switch* found = nullptr;
      for (const Switch& candidate : SWITCHES) {
        if (candidate.name == argument) {
          found = &candidate;
          break;
        }
      }
      if (found == nullptr) return std::unexpected(unrecognized(argument));
      options.*(found->flag) = true;
      continue;
    }
    // Anything without a leading dash, and anything at all after "--" that is not a help word, is
    // unrecognized; there are no positional arguments.
    return std::unexpected(unrecognized(argument));
  }
  // A help word anywhere, with no error, outranks every switch: ["-u", "help"] gives the usage
  // text and status 0.
  if (usage_requested) return std::unexpected(UsageExit{usage_text(command_name), false});
  return options;
}

// Components are taken from the end: "/usr/bin/" skips the empty last one and gives "bin"; "./"
// runs out of components and gives "./" whole; "a/.." stops at ".." and gives "a/..".
std::string_view command_name_from_path(std::string_view program_path) {
  std::string_view rest = program_path;
  while (!rest.empty()) {
    const size_t slash = rest.rfind('/');
    const std::string_view component =
        slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
    if (component.empty() || component == ".") continue;
    if (component == "..") break;
    return component;
  }
  return program_path;
}

std::string usage_text(std::string_view command_name) {
  std::string text = "Usage: ";
  text += command_name;
  text +=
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
      "  --help            display usage information\n";
  return text;
}

std::expected<Options, UsageExit> options_from_process(int argc, const char* const* argv) {
  std::string_view command_name = DEFAULT_COMMAND_NAME;
  std::vector<std::string_view> arguments;
  // With argc 0 or a null program path, the default name is used and every later entry is ignored.
  if (argc > 0 && argv[0] != nullptr) {
    command_name = command_name_from_path(argv[0]);
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  }
  return parse_command_line(command_name, arguments);
}

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/tool_main.h"

#include <unistd.h>

#include <exception>

#include "cli/options.h"
#include "error/error_report.h"
#include "os/fault_exit.h"
#include "os/write_all.h"

namespace tavik {
namespace {

constexpr int EXIT_SUCCESS_STATUS = 0;
// A failure shown by the final error report, or a command-line error.
constexpr int EXIT_FAILURE_STATUS = 1;

int parse_and_run(int argc, const char* const* argv, const FirmwareFiles& files, LineOutput& output) {
  const auto options = options_from_process(argc, argv);
  if (!options) {
    // A help request and a command-line error alike go to the output.
    output.write_lines(options.error().text + '\n');
    return options.error().is_error ? EXIT_FAILURE_STATUS : EXIT_SUCCESS_STATUS;
  }

  const auto result = run_tool(*options, files, output);
  if (result) return EXIT_SUCCESS_STATUS;
  // A failure to write the report is ignored: the status already says it.
  (void)write_all(STDERR_FILENO, error_report(result.error()));
  return EXIT_FAILURE_STATUS;
}

}  // namespace

int tool_main(int argc, const char* const* argv, const FirmwareFiles& files, LineOutput& output) {
  try {
    return parse_and_run(argc, argv, files, output);
  } catch (const std::exception& exception) {
    end_on_library_exception(exception);
  }
}

}  // namespace tavik

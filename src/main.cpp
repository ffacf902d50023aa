// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// tavik-serial: prints a stable machine serial number computed from the
// firmware's SMBIOS tables, or the system UUID, the logical CPU count, the
// version line or a report for the vendor.
//
// Every exit of the process is here, except the fault exits of
// os/fault_exit.h, which end it at once.

#include <unistd.h>

#include <exception>

#include "cli/options.h"
#include "cli/process_setup.h"
#include "cli/run.h"
#include "error/error_report.h"
#include "os/fault_exit.h"
#include "os/line_output.h"
#include "os/write_all.h"

namespace {

constexpr int EXIT_SUCCESS_STATUS = 0;
// A failure shown by the final error report, or a command-line error.
constexpr int EXIT_FAILURE_STATUS = 1;

int run(int argc, char** argv) {
  tavik::prepare_process();
  tavik::StandardOutput output;

  const auto options = tavik::options_from_process(argc, argv);
  if (!options) {
    // A help request and a command-line error alike go to standard output.
    output.write_lines(options.error().text + '\n');
    return options.error().is_error ? EXIT_FAILURE_STATUS : EXIT_SUCCESS_STATUS;
  }

  // The tool reads the firmware's own files, and no others.
  const auto result = tavik::run_tool(*options, tavik::FIRMWARE_FILES, output);
  if (result) return EXIT_SUCCESS_STATUS;
  // A failure to write the report is ignored: the status already says it.
  (void)tavik::write_all(STDERR_FILENO, tavik::error_report(result.error()));
  return EXIT_FAILURE_STATUS;
}

}  // namespace

int main(int argc, char** argv) {
  // The tool's failures are values; only the standard library throws, when
  // memory runs out or one of its preconditions is broken.
  try {
    return run(argc, argv);
  } catch (const std::exception& exception) {
    tavik::end_on_library_exception(exception);
  }
}

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// tavik-serial: prints a stable machine serial number computed from the
// firmware's SMBIOS tables, or the system UUID, the logical CPU count, the
// version line or a report for the vendor.

#include <unistd.h>

#include "cli/line_output.h"
#include "cli/options.h"
#include "cli/process_setup.h"
#include "cli/run.h"
#include "cli/version.h"
#include "cli/write_all.h"
#include "error/error_report.h"

int main(int argc, char** argv) {
  tavik::prepare_process();
  const tavik::Options options = tavik::options_from_process(argc, argv);

  tavik::StandardOutput output;
  if (options.version) {
    // Answered before the log exists and before any file is read, so it
    // works on a machine without firmware tables.
    output.write_lines(tavik::version_line());
    return 0;
  }

  const auto result = tavik::run_tool(options, output);
  if (result) return 0;
  // A failure to write the report is ignored: the status already says it.
  (void)tavik::write_all(STDERR_FILENO, tavik::error_report(result.error()));
  return 1;
}

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// tavik-serial: prints a stable machine serial number computed from the
// firmware's SMBIOS tables, or the system UUID, the logical CPU count, the
// version line or a report for the vendor.
//
// The process's own entry: it prepares the process and hands the tool's
// whole work to cli/tool_main.h, on the firmware's own files and standard
// output. The process ends with the status that returns, or at once
// through one of the fault exits of os/fault_exit.h.

#include "cli/process_setup.h"
#include "cli/run.h"
#include "cli/tool_main.h"
#include "os/line_output.h"

int main(int argc, char** argv) {
  tavik::prepare_process();
  tavik::StandardOutput output;
  // The tool reads the firmware's own files, and no others.
  return tavik::tool_main(argc, argv, tavik::FIRMWARE_FILES, output);
}

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include "cli/run.h"
#include "os/line_output.h"

namespace tavik {

// Everything the tool does once its process is prepared, up to its exit
// status: parses `argv` (argc entries, argv[0] the program path), prints a
// usage request or a command-line error on `output`, or runs the chosen
// mode on `files` and writes the final error report of a failed run to
// standard error. Returns 0 on success and on a usage request, 1 on a
// failure or a command-line error.
//
// This is main's whole body: main.cpp calls it with the process's own
// arguments, FIRMWARE_FILES and standard output, and the tests call it with
// files of their own. The tool's failures are values; only the standard
// library throws (memory run out, a broken library precondition), and this
// is where such an exception is caught, once, and ends the process through
// os/fault_exit.h.
int tool_main(int argc, const char* const* argv, const FirmwareFiles& files, LineOutput& output);

}  // namespace tavik

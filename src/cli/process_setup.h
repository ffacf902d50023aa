// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

namespace tavik {

// Makes the process safe to run before anything else happens:
// - each of the standard descriptors 0, 1 and 2 that is closed is opened on
//   /dev/null, so that no file the program opens later can take its number
//   and receive output meant for a stream (aborts if /dev/null cannot be
//   opened);
// - SIGPIPE and SIGXFSZ are ignored, so that writing to a pipe whose reader
//   has gone, or past the file size limit, is a write failure (status 101
//   for standard output) rather than death by signal.
// A descriptor that is open but can be neither read nor written (O_PATH)
// counts as open and stays.
void prepare_process();

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

namespace tavik {

// Makes the process safe to run before anything else happens:
// - each of the standard descriptors 0, 1 and 2 that is closed is opened on
//   /dev/null, so that no file the program opens later can take its number
//   and receive output meant for a stream (aborts if /dev/null cannot be
//   opened);
// - SIGPIPE is ignored, so that writing to a pipe whose reader has gone is a
//   write failure (status 101) rather than death by signal.
void prepare_process();

}  // namespace tavik

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string_view>

namespace tavik {

// Writes all of `bytes` to `fd` with write(2), going on after partial writes,
// retrying writes interrupted by a signal, and waiting (poll) while a
// non-blocking descriptor is full. Returns 0 on success, else the
// errno of the write that failed (some bytes may already be out by then).
int write_all(int fd, std::string_view bytes);

}  // namespace tavik

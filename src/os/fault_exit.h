// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string_view>

namespace tavik {

// Status of a process ended by a fault outside the ErrorChain path: a
// standard output that cannot be written, or memory that runs out (see
// runtime/runtime_faults.cpp). Every other exit is main's.
inline constexpr int EXIT_FAULT = 101;

// Writes "tavik-serial: <diagnostic>\n" to standard error and ends the
// process at once with EXIT_FAULT.
[[noreturn]] void exit_with_fault(std::string_view diagnostic);

// exit_with_fault with "failed printing to stdout: <os error text>".
[[noreturn]] void exit_on_stdout_failure(int error_number);

}  // namespace tavik

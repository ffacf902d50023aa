// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <exception>
#include <string_view>

namespace tavik {

// Status of a process ended by a fault outside the ErrorChain path: a
// standard output that cannot be written, or memory that runs out. Every
// other exit is main's.
inline constexpr int EXIT_FAULT = 101;

// Writes "tavik-serial: <diagnostic>\n" to standard error and ends the
// process at once with EXIT_FAULT.
[[noreturn]] void exit_with_fault(std::string_view diagnostic);

// exit_with_fault with "failed printing to stdout: <os error text>".
[[noreturn]] void exit_on_stdout_failure(int error_number);

// Ends the process for an exception of the standard library, the only
// code that throws: the tool's own failures are values. Memory that ran out
// (std::bad_alloc) ends it with "tavik-serial: out of memory" and
// EXIT_FAULT. Anything else is a broken precondition of the library, a
// fault of this program: "tavik-serial: internal error: <what>", then an
// abort, so that the fault leaves a core dump to look at. Allocates
// nothing, since memory may be exhausted.
[[noreturn]] void end_on_library_exception(const std::exception& exception);

}  // namespace tavik

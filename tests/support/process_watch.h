// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Looking at a running process from outside, through /proc/PID: where it
// sleeps and what its status says. For Sandbox::while_running inspections.

#include <sys/types.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace tavik::fixtures {

// Waits until the program started as `pid` sleeps inside one of the system
// calls `numbers` (SYS_write, ...), and returns the process it sleeps in:
// `pid` itself, or where a wrapper forks and waits (bubblewrap does) its
// youngest descendant. nullopt when it ends first, or has not got there
// after ten seconds: a safety net, so that a program that never gets there
// fails the test rather than hangs it.
std::optional<pid_t> wait_until_sleeping_in(pid_t pid, std::initializer_list<long> numbers);

// Why the tool's system calls cannot be watched here, or nothing: under a
// cross build's emulator /proc shows the emulator's calls, numbered for the
// build machine, not the tool's.
std::optional<std::string> system_calls_unwatchable_reason();

// The value of one "Name:\tvalue" line of /proc/PID/status (for example
// "CapEff"), or nullopt when there is no such line.
std::optional<std::string> process_status_field(pid_t pid, const std::string& name);

}  // namespace tavik::fixtures

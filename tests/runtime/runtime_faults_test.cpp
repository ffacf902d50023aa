// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// How the executable ends when memory runs out or libstdc++ finds one of its
// preconditions broken: status 101 with "out of memory", or an abort with
// the library's message. The library's own exceptions are raised and handed
// to the handler that main hands them to. Only the fixed prefix is matched:
// the text after it is the library's own, and may change with the library.

#include <csignal>
#include <exception>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/fault_exit.h"

namespace {

// What main does with an exception that reaches it.
template <typename Body>
void as_main_would(Body body) {
  try {
    body();
  } catch (const std::exception& exception) {
    tavik::end_on_library_exception(exception);
  }
}

TEST(RuntimeFaults, ExhaustedMemoryEndsWithStatus101) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reports an allocation this large itself";
#endif
  // The largest size a vector of bytes accepts: no allocator can give it.
  std::vector<char> bytes;
  EXPECT_EXIT(as_main_would([&bytes] { bytes.reserve(bytes.max_size()); }), ::testing::ExitedWithCode(101),
              "^tavik-serial: out of memory\n$");
}

// Under a cross build's user-mode emulator the process that aborts is the
// emulator's guest, and qemu-user adds a line of its own about the signal.
#if defined(TAVIK_TOOL_EMULATOR)
#define EMULATOR_SIGNAL_LINE "(qemu: uncaught target signal 6 [^\n]*\n)?"
#else
#define EMULATOR_SIGNAL_LINE ""
#endif

TEST(RuntimeFaults, BrokenLibraryPreconditionAborts) {
  const struct {
    const char* fault;
    void (*run)();
  } cases[] = {
      {"vector beyond its largest size",
       [] {
         std::vector<char> bytes;
         bytes.reserve(bytes.max_size() + 1);
       }},
      {"substring past the end", [] { (void)std::string("ab").substr(3); }},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(as_main_would(c.run), ::testing::KilledBySignal(SIGABRT), "^tavik-serial: internal error: [^\n]+\n" EMULATOR_SIGNAL_LINE "$") << c.fault;
  }
}

}  // namespace

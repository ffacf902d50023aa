// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// How the executable ends when memory runs out or libstdc++ finds one of its
// preconditions broken: status 101 with "out of memory", or an abort with
// the library's message. The library's own exceptions are raised inside the
// tool's own main (cli/tool_main.h), by an output that the version line,
// written before anything is read, reaches first. Only the fixed prefix is
// matched: the text after it is the library's own, and may change with the
// library.

#include <csignal>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/run.h"
#include "cli/tool_main.h"
#include "os/line_output.h"

namespace {

// An output whose every write runs `fault` instead, which raises one of the
// standard library's exceptions.
class FaultingOutput final : public tavik::LineOutput {
 public:
  explicit FaultingOutput(void (*fault)()) : fault_(fault) {}
  void write_lines(std::string_view) override { fault_(); }

 private:
  void (*fault_)();
};

// The tool asked for its version line, which goes straight to the output.
void run_tool_writing_through(void (*fault)()) {
  FaultingOutput output(fault);
  const char* const argv[] = {"tavik-serial", "-V", nullptr};
  (void)tavik::tool_main(2, argv, tavik::FIRMWARE_FILES, output);
}

// The allocation function, reached through a pointer that the compiler
// must load at run time: it cannot know what is called, so it can neither
// drop the call (as it may drop a new-expression whose storage is never
// used) nor assume how it ends.
void* (*volatile allocate)(std::size_t) = &::operator new;

TEST(RuntimeFaults, ExhaustedMemoryEndsWithStatus101) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reports an allocation this large itself";
#endif
  EXPECT_EXIT(run_tool_writing_through([] {
                // More than any address space holds.
                (void)allocate(std::numeric_limits<std::size_t>::max() / 2);
              }),
              ::testing::ExitedWithCode(101), "^tavik-serial: out of memory\n$");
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
    EXPECT_EXIT(run_tool_writing_through(c.run), ::testing::KilledBySignal(SIGABRT),
                "^tavik-serial: internal error: [^\n]+\n" EMULATOR_SIGNAL_LINE "$")
        << c.fault;
  }
}

}  // namespace

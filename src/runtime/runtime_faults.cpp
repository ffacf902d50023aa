// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// How the process ends when the C++ runtime cannot go on: memory runs out,
// or the standard library finds one of its own preconditions broken.
//
// The tool is built without exceptions (failures are values), so a thrown
// std::bad_alloc or std::length_error could only end in std::terminate.
// These definitions end the process directly, with one line on standard
// error. They replace the allocation functions (which the language allows)
// and the functions through which libstdc++'s inline code throws; with them,
// the binary links none of the exception runtime (unwinder, name demangler,
// stdio) nor the emergency buffer that libstdc++ allocates at every start.
//
// Linked into the executable only: the tests and tools that link the
// library keep the standard library's own behaviour.
//
// The std::__throw_* functions are libstdc++'s internals, not a public
// interface, so the assumptions are fenced: another standard library, or
// libstdc++'s versioned-namespace build (whose functions live in another
// namespace), stops the compile here; the release link checks that these
// definitions still take the place of the library's
// (src/runtime/CMakeLists.txt).

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstddef>
#include <new>
#include <string_view>
#include <version>

#if !defined(__GLIBCXX__)
#error "runtime_faults.cpp replaces internals of libstdc++ and of no other standard library"
#endif
// libstdc++ defines _GLIBCXX_INLINE_VERSION as 0, or as 1 in its
// versioned-namespace build.
#if !defined(_GLIBCXX_INLINE_VERSION) || _GLIBCXX_INLINE_VERSION != 0
#error "runtime_faults.cpp defines std::__throw_*, which libstdc++'s versioned-namespace build does not call"
#endif

#include "os/fault_exit.h"
#include "os/write_all.h"

namespace {

// Allocates nothing: it runs when memory is exhausted.
[[noreturn]] void exit_out_of_memory() {
  (void)tavik::write_all(STDERR_FILENO, "tavik-serial: out of memory\n");
  ::_exit(tavik::EXIT_FAULT);
}

// A broken precondition of the standard library is a fault of this program.
// It aborts, so that the fault leaves a core dump to look at. The line is
// put together in place, without allocating.
[[noreturn]] void abort_on_library_fault(const char* what) {
  static constexpr char PREFIX[] = "tavik-serial: internal error: ";
  char line[256];
  std::size_t length = sizeof PREFIX - 1;
  ::memcpy(line, PREFIX, length);
  if (what == nullptr) what = "";
  const std::size_t what_length = ::strnlen(what, sizeof line - length - 1);
  ::memcpy(line + length, what, what_length);
  length += what_length;
  line[length++] = '\n';
  (void)tavik::write_all(STDERR_FILENO, std::string_view(line, length));
  ::abort();
}

void* allocate(std::size_t size) {
  // operator new must return a distinct pointer even for 0 bytes.
  void* memory = ::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) exit_out_of_memory();
  return memory;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { ::free(memory); }
void operator delete[](void* memory) noexcept { ::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { ::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { ::free(memory); }

// Called by the inline code of libstdc++'s strings and containers. Should
// the tool come to call another of these, the static link fails with
// duplicate definitions against the library's own set, which is the
// reminder to add it here.
namespace std {
void __throw_bad_alloc() { exit_out_of_memory(); }
void __throw_bad_array_new_length() { exit_out_of_memory(); }
void __throw_length_error(const char* what) { abort_on_library_fault(what); }
void __throw_logic_error(const char* what) { abort_on_library_fault(what); }
void __throw_out_of_range(const char* what) { abort_on_library_fault(what); }
void __throw_out_of_range_fmt(const char* format, ...) {
  char text[200];
  va_list arguments;
  va_start(arguments, format);
  (void)::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  abort_on_library_fault(text);
}
}  // namespace std

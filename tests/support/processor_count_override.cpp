// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "processor_count_override.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace tavik::fixtures {
namespace {

std::optional<int> overridden_count;

int system_processor_count() {
  using GetNprocs = int (*)();
  static const GetNprocs real = [] {
    void* symbol = ::dlsym(RTLD_NEXT, "get_nprocs");
    if (symbol == nullptr) std::abort();
    GetNprocs function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
  }();
  return real();
}

}  // namespace

ProcessorCountOverride::ProcessorCountOverride(int count) { overridden_count = count; }
ProcessorCountOverride::~ProcessorCountOverride() { overridden_count.reset(); }

}  // namespace tavik::fixtures

// Defined in the test executable, so it is found before the C library's.
extern "C" int get_nprocs() {
  if (tavik::fixtures::overridden_count) return *tavik::fixtures::overridden_count;
  return tavik::fixtures::system_processor_count();
}

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

namespace tavik::fixtures {

// While one lives, get_nprocs() in this test process reports `count`
// instead of asking the system, so a test can show what the tool does with
// a count no real machine gives. Linking this helper puts a get_nprocs in
// front of the C library's; without a live override it forwards to it.
class ProcessorCountOverride {
 public:
  explicit ProcessorCountOverride(int count);
  ~ProcessorCountOverride();
  ProcessorCountOverride(const ProcessorCountOverride&) = delete;
  ProcessorCountOverride& operator=(const ProcessorCountOverride&) = delete;
};

}  // namespace tavik::fixtures

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Test fixtures for tests that run the built tool in a Sandbox.
//
//   class CommandLine : public SandboxTest {};
//   TEST_F(CommandLine, HelpPrintsUsage) { auto run = Sandbox().run(...); ... }
//
// SandboxTest skips, with the reason, where no sandbox can be made.
// RealDumpTest also skips where the real SMBIOS dumps folder is absent.
// A test that runs the tool as another user checks first:
//
//   if (const auto& why = user_switch_unavailable_reason()) GTEST_SKIP() << *why;

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox.h"
#include "smbios_dumps.h"

namespace tavik::testing {

class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto& reason = sandbox_unavailable_reason()) GTEST_SKIP() << *reason;
  }
};

class RealDumpTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    if (IsSkipped()) return;
    if (const auto& reason = dumps_unavailable_reason()) GTEST_SKIP() << *reason;
  }
};

// The tool's argv: "tavik-serial" followed by `arguments`.
inline std::vector<std::string> tool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "tavik-serial");
  return arguments;
}

// "argv: [a] [b]", for SCOPED_TRACE in table-driven tests; brackets show
// empty arguments and spaces.
inline std::string describe(const std::vector<std::string>& argv) {
  std::string text = "argv:";
  for (const std::string& argument : argv) text += " [" + argument + "]";
  return text;
}

}  // namespace tavik::testing

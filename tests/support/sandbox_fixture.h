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

}  // namespace tavik::testing

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Test fixtures for tests that run the built tool in a Sandbox.
//
//   class CommandLine : public SandboxTest {};
//   TEST_F(CommandLine, HelpPrintsUsage) { auto run = Sandbox().run(...); ... }
//
// SandboxTest skips, with the reason, where no sandbox can be made;
// NoTableRunTest only where a plain process cannot be confined either.
// RealDumpTest also skips where the real SMBIOS dumps folder is absent.
// A test that runs the tool as another user checks first:
//
//   if (const auto& why = user_switch_unavailable_reason()) GTEST_SKIP() << *why;

#include <stdio.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_only_in_children.h"
#include "sandbox.h"
#include "smbios_dumps.h"

namespace tavik::fixtures {

class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto& reason = sandbox_unavailable_reason()) GTEST_SKIP() << *reason;
  }
};

// For tests whose every run reads no table (the version line, the usage,
// a command-line error): where no sandbox can be made, as in a build
// daemon's chroot, they run as plain processes instead (sandbox.h).
class NoTableRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto& reason = no_table_run_unavailable_reason()) GTEST_SKIP() << *reason;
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

inline bool is_revision(const std::string& text) {
  return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The commit a release tarball names: git archive writes it into
// cmake/ArchivedRevision.cmake, where a checkout keeps a placeholder. Read
// first, as the build does, since a tarball may be unpacked inside some
// other checkout, or built where there is no git history at all (a Debian
// build of the source package).
inline std::string archived_revision() {
  const std::string marker = "set(TAVIK_ARCHIVED_COMMIT \"";
  std::string revision;
  if (FILE* file = fopen(TAVIK_SOURCE_DIR "/cmake/ArchivedRevision.cmake", "r")) {
    char line[256];
    while (fgets(line, sizeof line, file) != nullptr) {
      const std::string text = line;
      if (text.starts_with(marker)) revision = text.substr(marker.size(), 40);
    }
    fclose(file);
  }
  return is_revision(revision) ? revision : std::string();
}

// The commit of the source tree the binary was built from: the one its
// release tarball names, else the checkout's as git tells it, or forty
// zeros where it is neither. safe.directory lets git answer when the tests
// run as another user than the checkout's owner.
inline std::string source_revision() {
  if (std::string archived = archived_revision(); !archived.empty()) return archived;
  const std::string command =
      "git -c safe.directory='*' -C '" TAVIK_SOURCE_DIR "' rev-parse --verify HEAD 2>/dev/null";
  std::string output;
  if (FILE* git = popen(command.c_str(), "r")) {
    char buffer[128];
    while (fgets(buffer, sizeof buffer, git) != nullptr) output += buffer;
    if (pclose(git) != 0) output.clear();
  }
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return is_revision(output) ? output : std::string(40, '0');
}

// The version line the tool prints for the source tree the tests were
// built from.
inline std::string expected_version_line() {
  return "tavik-serial " TAVIK_PROJECT_VERSION " " + source_revision() + "\n";
}

// For tests of whole runs in-process (tool_run.h): each run installs the
// process-wide log in a forked child of its own (log_only_in_children.h).
class ToolRunTest : public LogOnlyInChildren {};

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

}  // namespace tavik::fixtures

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Runs the tool's whole work (tool_main, what the binary's main calls)
// inside the test program, on firmware files the test lays out in a
// scratch folder: the rules of a run (which error wins, what
// is logged, which mode runs, what a report writes before it fails) are
// tested without starting the binary.
//
//   const auto run = ToolRun().with_firmware(sample_firmware()).run(tool({"-u"}));
//   EXPECT_EQ(run.out, "4C5A0211930E47B8A61D007C2FE95831\n");
//
// Each run happens in a forked child, because a run installs the
// process-wide log and drops the process's capabilities. The child ends
// with tool_main's status, as the binary does: status 0 on success; the
// final error report on standard error and status 1 on failure; the usage
// text or command-line error on standard output with its status. What only
// a process shows (main's preparation of it, its streams' faults, argv[0]
// on a real exec, real paths, permissions and capabilities) is the
// Sandbox's (sandbox.h).
//
// The files lie in a folder of their own, so the paths in a report or a
// log line are that folder's: entry_point_path() and table_path() give them.

#include <string>
#include <vector>

#include "sandbox.h"

namespace tavik::fixtures {

class ToolRun {
 public:
  ToolRun();
  ~ToolRun();
  ToolRun(const ToolRun&) = delete;
  ToolRun& operator=(const ToolRun&) = delete;

  // Both files, or each one's bytes; a file not given is missing.
  ToolRun& with_firmware(const Firmware& firmware);
  ToolRun& with_entry_point(const Bytes& bytes);
  ToolRun& with_table(const Bytes& bytes);
  ToolRun& without(TableFile file);
  ToolRun& directory_at(TableFile file);
  // Standard error into the very file of standard output, so that
  // RunResult::out shows both streams in write order.
  ToolRun& with_stderr_into_stdout();

  // argv as the binary would get it, argv[0] included.
  RunResult run(const std::vector<std::string>& argv) const;

  std::string entry_point_path() const;
  std::string table_path() const;

 private:
  std::string path(TableFile file) const;
  void replace(TableFile file) const;

  std::string folder_;
  bool merged_ = false;
};

}  // namespace tavik::fixtures

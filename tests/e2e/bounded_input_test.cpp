// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// What only root could place at the firmware paths, and no kernel ever
// does: a FIFO that no one writes (which would hold the open for ever), a
// device that never ends, a file of gigabytes. Each is answered at once with
// the file's read error, in little memory. A hang shows as the test's time
// limit (the TIMEOUT of these tests, and the sandbox's own).

#include <sys/resource.h>

#include <string>

#include <gtest/gtest.h>

#include "sandbox_fixture.h"

namespace tavik::fixtures {
namespace {

enum class Hostile { Fifo, Zero, Random, Sparse };

const char* hostile_name(Hostile hostile) {
  switch (hostile) {
    case Hostile::Fifo: return "FIFO without a writer";
    case Hostile::Zero: return "/dev/zero";
    case Hostile::Random: return "/dev/urandom";
    case Hostile::Sparse: return "3 GiB sparse file";
  }
  return "?";
}

Sandbox& place(Sandbox& sandbox, Hostile hostile, TableFile file) {
  switch (hostile) {
    case Hostile::Fifo: return sandbox.fifo_at(file);
    case Hostile::Zero: return sandbox.device_at(file, "/dev/zero");
    case Hostile::Random: return sandbox.device_at(file, "/dev/urandom");
    case Hostile::Sparse: return sandbox.sparse_file_at(file, off_t{3} << 30);
  }
  return sandbox;
}

// A FIFO or a device is not a file the kernel publishes tables in
// ("Invalid argument"); a file longer than any firmware table is
// "File too large".
std::string expected_cause(Hostile hostile) {
  return hostile == Hostile::Sparse ? "File too large (os error 27)" : "Invalid argument (os error 22)";
}

class HostileFiles : public SandboxTest {};

TEST_F(HostileFiles, AreRefusedAtOnceInLittleMemory) {
  for (const TableFile file : {TableFile::EntryPoint, TableFile::Table}) {
    const std::string path = file == TableFile::EntryPoint ? SANDBOX_ENTRY_POINT_PATH : SANDBOX_TABLE_PATH;
    for (const Hostile hostile : {Hostile::Fifo, Hostile::Zero, Hostile::Random, Hostile::Sparse}) {
      const std::string context = std::string(hostile_name(hostile)) + " at " + path;
      Sandbox sandbox;
      sandbox.with_firmware(sample_firmware()).with_time_limit(std::chrono::seconds(20));
#if !defined(__SANITIZE_ADDRESS__)
      // Reading any of these whole would take gigabytes, or for ever; the
      // tool answers within an address space far smaller than that.
      // (AddressSanitizer reserves far more than this on its own.)
      sandbox.with_limit(RLIMIT_AS, rlim_t{32} << 20);
#endif
      const auto run = place(sandbox, hostile, file).run(tool({"-r"}));
      ASSERT_EQ(run.problem, "") << context << run;
      EXPECT_EQ(run.signal, 0) << context << run;
      EXPECT_EQ(run.out, "") << context << run;
      EXPECT_EQ(run.err, "Error: Unable to read " + path + "\n\nCaused by:\n    " + expected_cause(hostile) + "\n")
          << context << run;
      EXPECT_EQ(run.status, 1) << context << run;
    }
  }
}

}  // namespace
}  // namespace tavik::fixtures

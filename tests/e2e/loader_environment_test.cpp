// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The tool linked against the system's shared libraries runs privileged
// through a file capability. The kernel marks such a run secure, and the
// dynamic loader then ignores LD_PRELOAD and LD_LIBRARY_PATH, so a user
// cannot load code of their own into the privileged process. The intruder
// (loader_intruder.c) replaces nettle's MD5 wherever it is loaded: the
// same run without the capability shows that it would act.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "capable_copy.h"
#include "sandbox_fixture.h"
#include "scratch_folder.h"

namespace tavik::fixtures {
namespace {

constexpr char INTRUSION[] = "intruder loaded\n";

struct LoaderCase {
  const char* how;
  std::string variable;
};

// The intruder's two builds, copied where every user may reach them: the
// build folder may lie below a folder that only its owner enters (a home
// folder, /root), where an unprivileged run could not load the intruder
// anyway, so the secure run's refusal would prove nothing, and the shell
// that starts the capable copy would complain that it cannot preload it.
class ReachableIntruder {
 public:
  ReachableIntruder() {
#if defined(TAVIK_LOADER_INTRUDER) && defined(TAVIK_LOADER_INTRUDER_DIR)
    namespace fs = std::filesystem;
    const fs::path folder = folder_.path();
    std::error_code error;
    fs::create_directory(folder / "path", error);
    if (!error) fs::copy(TAVIK_LOADER_INTRUDER, folder, error);
    if (!error) fs::copy(TAVIK_LOADER_INTRUDER_DIR, folder / "path", error);
    for (const fs::path& path : {folder, folder / "path"}) {
      if (!error) fs::permissions(path, fs::perms(0755), error);
    }
    if (error) {
      failure_ = "copying the intruder to " + folder.string() + ": " + error.message();
      return;
    }
    cases_ = {{"LD_PRELOAD", "LD_PRELOAD=" + (folder / fs::path(TAVIK_LOADER_INTRUDER).filename()).string()},
              {"LD_LIBRARY_PATH", "LD_LIBRARY_PATH=" + (folder / "path").string()}};
#endif
  }

  // Empty where the tool loads no shared library.
  const std::vector<LoaderCase>& cases() const { return cases_; }
  const std::string& failure() const { return failure_; }

 private:
  ScratchFolder folder_{"tavik-serial-intruder"};
  std::vector<LoaderCase> cases_;
  std::string failure_;
};

bool tool_is_static() {
#if defined(TAVIK_LOADER_INTRUDER) && defined(TAVIK_LOADER_INTRUDER_DIR)
  return false;
#else
  return true;
#endif
}

class LoaderEnvironment : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    if (IsSkipped()) return;
    if (tool_is_static()) GTEST_SKIP() << "the tool is a static PIE: no dynamic loader reads its environment";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's runtime must be the first library loaded, before any preloaded one";
#endif
    if (const auto& reason = user_switch_unavailable_reason()) GTEST_SKIP() << *reason;
  }
};

TEST_F(LoaderEnvironment, CapabilityRunIgnoresPreloadAndLibraryPath) {
  const CapableCopy copy("cap_dac_read_search=ep");
  if (!copy.unavailable_reason().empty()) GTEST_SKIP() << copy.unavailable_reason();
  ASSERT_EQ(copy.failure(), "");
  const ReachableIntruder intruder;
  ASSERT_EQ(intruder.failure(), "");

  const std::string intruded = std::string(INTRUSION) + std::string(32, '0') + "\n";
  for (const LoaderCase& c : intruder.cases()) {
    // Without a privilege the loader honours the variable: the intruder acts.
    const auto plain = Sandbox().with_firmware(sample_firmware()).with_environment({c.variable}).run(tool({}));
    EXPECT_EQ(plain.out, intruded) << c.how << " in an ordinary run" << plain;

    // An ordinary user with the file capability, who alone could not read
    // the tables: the privileged run is secure, and answers as always.
    Sandbox capable;
    capable.with_firmware(sample_firmware())
        .with_mode(TableFile::EntryPoint, 0400)
        .with_mode(TableFile::Table, 0400)
        .as_user(NOBODY_UID, NOBODY_GID)
        .with_environment({c.variable});
    const auto argv = copy.run_by_path(capable, {});
    const auto run = capable.run(argv);
    EXPECT_EQ(run.out, std::string(SAMPLE_SERIAL) + "\n") << c.how << " in a capability run" << run;
    EXPECT_EQ(run.err, "") << c.how << " in a capability run" << run;
    EXPECT_EQ(run.status, 0) << c.how << " in a capability run" << run;
  }
}

}  // namespace
}  // namespace tavik::fixtures

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// sample-table-demo: shows tavik-serial at work on a made-up machine, for
// computers that publish no SMBIOS tables (many containers and some virtual
// machines). scripts/build-and-run.sh runs it after the real run.
//
//   sample-table-demo PATH-TO-TAVIK-SERIAL
//
// The tables come from the test fixture builder (sample_firmware()), and
// each run happens in the private mount namespace the end-to-end tests use,
// whose /sys/firmware/dmi/tables/ holds those two files. Nothing on the
// machine is changed. Exit status: 0 when every run succeeded, 1 when one
// did not, 2 when no sandbox can be made here.

#include <cstdio>
#include <string>
#include <vector>

#include "sandbox.h"
#include "smbios_builder.h"

namespace {

using tavik::fixtures::RunResult;
using tavik::fixtures::Sandbox;

void print_indented(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::printf("    %.*s\n", static_cast<int>(end - start), text.data() + start);
    start = end + 1;
  }
}

bool show_run(const std::string& tool, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"tavik-serial"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string command = "$ tavik-serial";
  for (const std::string& argument : arguments) command += " " + argument;
  std::printf("  %s\n", command.c_str());

  const RunResult run = Sandbox().with_program(tool).with_firmware(tavik::fixtures::sample_firmware()).run(argv);
  if (!run.problem.empty()) {
    std::printf("    (not run: %s)\n", run.problem.c_str());
    return false;
  }
  print_indented(run.out);
  if (!run.err.empty()) {
    std::printf("    standard error:\n");
    print_indented(run.err);
  }
  std::printf("    exit status %d\n", run.status);
  return run.status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample-table-demo PATH-TO-TAVIK-SERIAL\n");
    return 2;
  }
  const std::string tool = argv[1];
  if (const auto& reason = tavik::fixtures::sandbox_unavailable_reason()) {
    std::printf("No demonstration on a sample table: no private mount namespace here.\n  %s\n", reason->c_str());
    return 2;
  }

  std::printf(
      "DEMONSTRATION on a SAMPLE table, not on this machine.\n"
      "The tables below are made up by the test fixture builder: base board serial\n"
      "\"BOARD-1\", system serial \"SYSTEM-1\", chassis serial \"CHASSIS-1\", SMBIOS 3.2.\n"
      "Each run happens in a private mount namespace whose /sys/firmware/dmi/tables/\n"
      "holds those two files; nothing on this machine is read or changed.\n\n");
  bool all_succeeded = true;
  const std::vector<std::vector<std::string>> runs = {{}, {"-u"}, {"-c"}, {"-r"}, {"-v"}};
  for (const auto& arguments : runs) all_succeeded = show_run(tool, arguments) && all_succeeded;
  return all_succeeded ? 0 : 1;
}

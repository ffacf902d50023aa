// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "capable_copy.h"

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <system_error>

namespace tavik::fixtures {

// Each branch sets exactly one of `path_`, `unavailable_reason_` and `failure_`, then returns. An
// emulator is checked first, so no copy is made when a capability could not take effect anyway.
CapableCopy::CapableCopy(const std::string& capability) {
  if (const auto emulator = tool_emulator()) {
    unavailable_reason_ = "the tool runs under " + std::string(*emulator) +
                          ": a file capability on the tool's binary does not apply to the emulator that runs it";
    return;
  }
  if (folder_.path().empty()) {
    failure_ = "no scratch folder";
    return;
  }
  const std::string copy = folder_.path() + "/tavik-serial";
  std::error_code error;
  std::filesystem::copy_file(TAVIK_BINARY, copy, error);
  // Gives both the folder and the copy mode 0755, so another user can enter the folder and execute
  // the copy. Because of the `!error` guard, a failed copy skips both calls, and a failure on the
  // folder skips the copy.
  for (const std::string& path : {folder_.path(), copy}) {
    if (!error) std::filesystem::permissions(path, std::filesystem::perms(0755), error);
  }
  if (error) {
    failure_ = "copying the tool to " + copy + ": " + error.message();
    return;
  }
  // With no capability requested, the copy is ready and setcap is never needed.
  if (capability.empty()) {
    path_ = copy;
    return;
  }
  if (::access("/usr/sbin/setcap", X_OK) != 0) {
    unavailable_reason_ = "no /usr/sbin/setcap (Debian package libcap2-bin)";
    return;
  }
  const auto granted = Sandbox().with_program("/usr/sbin/setcap").run({"setcap", capability, copy});
  if (granted.status != 0) {
    // Only this message from setcap means the file system refuses capabilities, which makes it a
    // reason to skip. Any other nonzero status is a failure.
    if (granted.err.find("Operation not supported") != std::string::npos) {
      unavailable_reason_ = "the file system of " + folder_.path() + " refuses file capabilities: " + granted.err;
    } else {
      std::ostringstream text;
      // The whole result of the sandbox run is streamed into the message, so the failure text
      // carries everything setcap reported.
      text << "setcap " << capability << ": " << granted;
      failure_ = text.str();
    }
    return;
  }
  path_ = copy;
}

std::vector<std::string> CapableCopy::run_by_path(Sandbox& sandbox, const std::vector<std::string>& arguments) const {
  sandbox.with_program("/bin/sh");
  // In the `-c` script, `$0` is `path_` and `"$@"` is the arguments that follow. `exec` replaces
  // the shell with the copy, so the shell's process becomes the tool's.
  std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\"", path_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

}  // namespace tavik::fixtures

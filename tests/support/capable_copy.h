// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string>
#include <vector>

#include "sandbox.h"
#include "scratch_folder.h"

namespace tavik::fixtures {

// A copy of the built tool that carries a file capability, the way a
// distribution installs it for ordinary users. The copy lies in a scratch
// folder that every user may enter, so that an unprivileged run can reach
// it, and the build's own binary keeps no capability.
class CapableCopy {
 public:
  // `capability` in setcap's form, such as "cap_dac_read_search=ep"; an
  // empty one makes a plain copy, which a wrapper run by another user
  // (setpriv, unshare) can execute by its path.
  explicit CapableCopy(const std::string& capability);

  // The copy; meaningful only when neither reason below is set.
  const std::string& path() const { return path_; }
  // Why no such copy can be had here (the tool runs under an emulator, no
  // setcap, a file system without file capabilities): a reason to skip.
  const std::string& unavailable_reason() const { return unavailable_reason_; }
  // What went wrong where the copy should have been made: a failure.
  const std::string& failure() const { return failure_; }

  // A sandbox can run the copy only through a shell inside it: the sandbox
  // executes its own program through a descriptor opened before it entered
  // its mount namespace, and the kernel grants no file capability to such
  // an exec. Sets the sandbox's program to that shell and returns the
  // command line that makes it execute the copy by its path, as a user's
  // shell would; the shell's process becomes the tool's.
  std::vector<std::string> run_by_path(Sandbox& sandbox, const std::vector<std::string>& arguments) const;

 private:
  ScratchFolder folder_{"tavik-serial-caps"};
  std::string path_;
  std::string unavailable_reason_;
  std::string failure_;
};

}  // namespace tavik::fixtures

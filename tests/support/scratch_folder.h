// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tavik::fixtures {

// A new folder of its own in /tmp, removed with everything in it when the
// guard goes out of scope. path() is empty when the folder could not be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "tavik-serial-test") {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tavik::fixtures

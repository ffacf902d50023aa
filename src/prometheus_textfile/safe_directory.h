// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <expected>
#include <string>

#include "error/error_chain.h"

namespace tavik {

// Why a folder was not opened. `unsafe`: it or a folder on the way to it
// can be changed by a user other than root; otherwise it could not be
// opened at all.
struct DirectoryRefusal {
  ErrorChain error;
  bool unsafe;
};

// An open directory that no user but root can change, nor any folder on
// the way to it from /: root writes into it through this descriptor, and
// nobody else can swap a link or another folder in for what it writes.
class SafeDirectory {
 public:
  SafeDirectory(SafeDirectory&& other) noexcept;
  SafeDirectory& operator=(SafeDirectory&&) = delete;
  ~SafeDirectory();

  int fd() const { return fd_; }

 private:
  friend std::expected<SafeDirectory, DirectoryRefusal> open_safe_directory(const std::string& path);
  explicit SafeDirectory(int fd) : fd_(fd) {}

  int fd_;
};

// Opens `path` one folder at a time from /, never following a link that
// a user but root could have put there. Each folder on the way, the last
// one too, must be owned by root and writable by no other user: not by
// its group unless that is root's, not by everyone unless it is sticky
// (as /tmp is, where others cannot rename or remove what root made). A
// relative path starts at the working directory. The error names the
// first folder that fails.
std::expected<SafeDirectory, DirectoryRefusal> open_safe_directory(const std::string& path);

}  // namespace tavik

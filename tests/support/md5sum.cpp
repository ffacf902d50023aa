// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "md5sum.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

#include "scratch_folder.h"

namespace tavik::fixtures {
namespace {

// An absolute path, so the command does not depend on PATH.
constexpr char MD5SUM[] = "/usr/bin/md5sum";
constexpr std::size_t DIGEST_DIGITS = 32;

// O_EXCL fails on an existing name. Returns false if the open fails or a write stops before every
// byte is out.
bool write_file(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(fd);
  return bytes.empty();
}

// md5sum answers one "<32 lower-case digits>  <path>" line per file.
std::expected<std::string, std::string> digest_of_line(const std::string& answer) {
  // find_first_not_of gives npos when every character is valid. Any result below 32 means a
  // character other than a lower-case hex digit sits among the first 32, so upper case is refused
  // too.
  if (answer.size() < DIGEST_DIGITS || answer.find_first_not_of("0123456789abcdef") < DIGEST_DIGITS) {
    return std::unexpected("md5sum answered \"" + answer + "\"");
  }
  std::string digest = answer.substr(0, DIGEST_DIGITS);
  for (char& c : digest) {
    // Only a to f change, turning "d41d..." into "D41D..." and leaving digits as they are.
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return digest;
}

}  // namespace

// An empty list returns an empty result without checking for md5sum or running it.
std::expected<std::vector<std::string>, std::string> md5sum_upper_hex(const std::vector<std::string>& inputs) {
  if (inputs.empty()) return std::vector<std::string>{};
  if (::access(MD5SUM, X_OK) != 0) return std::unexpected(std::string("no ") + MD5SUM + " (Debian package coreutils)");
  const ScratchFolder folder("tavik-md5sum");
  // An empty path stands for mkdtemp having failed, and its errno is reported.
  if (folder.path().empty()) return std::unexpected(std::string("mkdtemp: ") + strerror(errno));

  // The paths are mkdtemp's folder and numbers: safe on a command line.
  std::string command = std::string(MD5SUM) + " --";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // The files are named 0, 1, 2 ... in input order, so md5sum's lines come back in the same
    // order as the inputs.
    const std::string path = folder.path() + "/" + std::to_string(i);
    if (!write_file(path, inputs[i])) return std::unexpected("cannot write " + path + ": " + strerror(errno));
    command += " " + path;
  }
  std::FILE* md5sum = ::popen(command.c_str(), "r");
  if (md5sum == nullptr) return std::unexpected(std::string("popen: ") + strerror(errno));
  std::vector<std::string> digests;
  std::string problem;
  char line[4096];
  // Reading stops at the first line that is not a digest, and that line becomes the error.
  while (std::fgets(line, sizeof line, md5sum) != nullptr) {
    auto digest = digest_of_line(line);
    if (!digest) {
      problem = digest.error();
      break;
    }
    digests.push_back(std::move(*digest));
  }
  const int status = ::pclose(md5sum);
  // The exit status and the count are checked only when every line parsed. For example, 2 digests
  // for 3 files is an error even if the status is 0.
  if (problem.empty() && (status != 0 || digests.size() != inputs.size())) {
    problem = command + " gave " + std::to_string(digests.size()) + " digests for " + std::to_string(inputs.size()) +
              " files, status " + std::to_string(status);
  }
  if (!problem.empty()) return std::unexpected(problem);
  return digests;
}

// On success the list holds exactly one digest, so front() is always present.
std::expected<std::string, std::string> md5sum_upper_hex(std::string_view bytes) {
  auto digests = md5sum_upper_hex(std::vector<std::string>{std::string(bytes)});
  if (!digests) return std::unexpected(digests.error());
  return digests->front();
}

}  // namespace tavik::fixtures

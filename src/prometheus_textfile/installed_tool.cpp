// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "installed_tool.h"

#include <limits.h>
#include <unistd.h>

#include <array>
#include <string_view>
#include <vector>

namespace tavik {
namespace {

// `path` with each "name/.." taken out, so that messages name the tool as
// an administrator would.
std::string without_climbs(std::string_view path) {
  // Keeps the folder names still standing after the climbs seen so far; a ".." pops the last one,
  // so "/a/b/../c" ends as "a", "c".
  std::vector<std::string_view> names;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (name.empty() || name == ".") continue;
    // A ".." with nothing left to climb out of is dropped, as the root's parent is the root:
    // "/../x" gives "/x".
    if (name == ".." && !names.empty()) {
      names.pop_back();
    } else if (name != "..") {
      names.push_back(name);
    }
  }
  std::string normal;
  // Each name is prefixed with '/', so the result is absolute; no names at all gives an empty
  // string.
  for (const std::string_view name : names) (normal += '/') += name;
  return normal;
}

}  // namespace

std::string installed_tool() {
  const std::string_view from_writer = TAVIK_TOOL_FROM_WRITER;
  if (from_writer.starts_with('/')) return std::string(from_writer);
  std::array<char, PATH_MAX> self{};
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
  // A length equal to the buffer may be a cut-off link, so it counts as a failure, like an error
  // or an empty answer.
  if (length <= 0 || static_cast<std::size_t>(length) == self.size()) return {};
  std::string_view writer(self.data(), static_cast<std::size_t>(length));
  // Keeps the trailing slash: "/opt/t/bin/writer" becomes "/opt/t/bin/".
  writer = writer.substr(0, writer.rfind('/') + 1);
  return without_climbs(std::string(writer) + std::string(from_writer));
}

}  // namespace tavik

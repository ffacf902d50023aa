// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "safe_directory.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <deque>
#include <utility>
#include <vector>

namespace tavik {
namespace {

// As many links as the kernel itself follows in one path.
constexpr int MOST_LINKS = 40;

// Marks the refusal as not unsafe; the caller exits with 2 for these and with 3 for refusals made
// by `unsafe`.
std::unexpected<DirectoryRefusal> not_opened(ErrorChain error) {
  return std::unexpected(DirectoryRefusal{std::move(error), false});
}

std::unexpected<DirectoryRefusal> unsafe(ErrorChain error) {
  return std::unexpected(DirectoryRefusal{std::move(error), true});
}

// Why no user but root can change `folder`, or the reason it can.
std::expected<void, std::string> check_only_root_changes(const struct stat& folder) {
  // Checks the owner first, then the group, then everyone. A folder that is root:root 0775 passes,
  // root:adm 0775 fails, and root 1777 passes because it is sticky.
  if (folder.st_uid != 0) return std::unexpected(std::string("is owned by a user other than root"));
  if ((folder.st_mode & S_IWGRP) != 0 && folder.st_gid != 0) {
    return std::unexpected(std::string("is writable by a group other than root's"));
  }
  if ((folder.st_mode & S_IWOTH) != 0 && (folder.st_mode & S_ISVTX) == 0) {
    return std::unexpected(std::string("is writable by every user and not sticky"));
  }
  return {};
}

// The path's components, in order; empty ones and "." left out.
std::deque<std::string> components(const std::string& path) {
  // The loop runs to `start == path.size()`, so the text after the last slash is kept too. For
  // example "/a//./b/.." gives {"a", "b", ".."}; ".." is kept so that the walk can go back, and an
  // empty path gives nothing.
  std::deque<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

// Gives the path of the folders walked, "/" when there are none, for use in messages.
std::string joined(const std::vector<std::string>& names) {
  if (names.empty()) return "/";
  std::string path;
  for (const std::string& name : names) path += "/" + name;
  return path;
}

// The open folders from / to where the walk stands, with their names.
class Walk {
 public:
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  Walk() = default;
  // Closes every descriptor still held. The one handed out by release() is -1 by then, so it stays
  // open for its new owner.
  ~Walk() {
    for (const int fd : fds_) ::close(fd);
  }

  // Goes back up to /. The descriptor of / is opened and checked only once, at the first call; a
  // later call, for a link to an absolute path, reuses it.
  std::expected<void, DirectoryRefusal> start_at_root() {
    while (!names_.empty()) up();
    if (fds_.empty()) {
      const int root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (root < 0) return not_opened(ErrorChain::with_cause("cannot open /", errno));
      fds_.push_back(root);
      return checked();
    }
    return {};
  }

  // At / this does nothing, so ".." there stays at /, as it does for the kernel. Otherwise it
  // returns to the folder the walk opened before; it never opens "..".
  void up() {
    if (names_.empty()) return;
    ::close(fds_.back());
    fds_.pop_back();
    names_.pop_back();
  }

  // Opens `name` in the current folder; a link there comes back as its
  // target instead, which only root can have written in a checked folder.
  std::expected<std::string, DirectoryRefusal> down(const std::string& name) {
    const int fd = ::openat(fds_.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // errno is saved here because is_link calls fstatat, which can change it.
    const int error = errno;
    // O_DIRECTORY makes a link fail as ENOTDIR, not ELOOP.
    if (fd < 0 && (error == ELOOP || error == ENOTDIR) && is_link(name)) return link_target(name);
    // The name is pushed before the error is checked, so the message names the folder that could
    // not be opened.
    names_.push_back(name);
    if (fd < 0) return not_opened(ErrorChain::with_cause("cannot open the folder " + joined(names_), error));
    fds_.push_back(fd);
    // Every folder just opened is checked, the last one too.
    auto safe = checked();
    if (!safe) return std::unexpected(safe.error());
    // An empty string means a folder was opened; a link comes back as its target instead.
    return std::string();
  }

  // Hands the descriptor of the last folder to the caller and leaves -1 in its place.
  int release() { return std::exchange(fds_.back(), -1); }

 private:
  std::expected<void, DirectoryRefusal> checked() const {
    struct stat folder {};
    // fstat works on the open descriptor, so the folder checked is the one opened, whatever its
    // name points to by now.
    if (::fstat(fds_.back(), &folder) != 0) {
      return not_opened(ErrorChain::with_cause("cannot read " + joined(names_), errno));
    }
    auto safe = check_only_root_changes(folder);
    if (!safe) {
      return unsafe(ErrorChain::from_message("the folder " + joined(names_) + " " + safe.error() +
                                                      ", who could change what root writes there"));
    }
    return {};
  }

  bool is_link(const std::string& name) const {
    struct stat entry {};
    return ::fstatat(fds_.back(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
  }

  std::expected<std::string, DirectoryRefusal> link_target(const std::string& name) const {
    // readlinkat adds no NUL. A result that fills the whole buffer may have been cut short, so it
    // is refused with ENAMETOOLONG.
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlinkat(fds_.back(), name.c_str(), target.data(), target.size());
    std::vector<std::string> link = names_;
    link.push_back(name);
    if (length < 0) return not_opened(ErrorChain::with_cause("cannot read the link " + joined(link), errno));
    if (static_cast<std::size_t>(length) == target.size()) {
      return not_opened(ErrorChain::with_cause("cannot read the link " + joined(link), ENAMETOOLONG));
    }
    return std::string(target.data(), static_cast<std::size_t>(length));
  }

  std::vector<int> fds_;
  std::vector<std::string> names_;
};

}  // namespace

SafeDirectory::SafeDirectory(SafeDirectory&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SafeDirectory::~SafeDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<SafeDirectory, DirectoryRefusal> open_safe_directory(const std::string& path) {
  std::string absolute = path;
  // A relative path is put after the working directory, so that directory and every folder above
  // it are walked and checked from / as well.
  if (!path.starts_with('/')) {
    std::array<char, PATH_MAX> working{};
    if (::getcwd(working.data(), working.size()) == nullptr) {
      return not_opened(ErrorChain::with_cause("cannot name the working directory", errno));
    }
    absolute = std::string(working.data()) + "/" + path;
  }
  Walk walk;
  if (auto started = walk.start_at_root(); !started) return std::unexpected(started.error());
  std::deque<std::string> pending = components(absolute);
  int links = 0;
  while (!pending.empty()) {
    const std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == "..") {
      walk.up();
      continue;
    }
    auto target = walk.down(name);
    if (!target) return std::unexpected(target.error());
    if (target->empty()) continue;
    // The count covers the whole walk, links inside link targets too, so the 41st link fails with
    // ELOOP.
    if (++links > MOST_LINKS) return not_opened(ErrorChain::with_cause("cannot open " + path, ELOOP));
    std::deque<std::string> followed = components(*target);
    // The target's components go before the ones still pending. For example, with {"b", "c"} still
    // pending, a link to "x/y" gives {"x", "y", "b", "c"}. A relative target is walked from the
    // folder that holds the link, an absolute one from / again.
    pending.insert(pending.begin(), followed.begin(), followed.end());
    if (target->starts_with('/')) {
      if (auto restarted = walk.start_at_root(); !restarted) return std::unexpected(restarted.error());
    }
  }
  // For "/" itself no folder is walked, and the descriptor handed out is that of /.
  return SafeDirectory(walk.release());
}

}  // namespace tavik

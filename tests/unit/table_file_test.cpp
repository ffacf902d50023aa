// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/table_file.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/write_all.h"
#include "forked_child.h"
#include "log/log.h"
#include "log_only_in_children.h"

namespace tavik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ReadResult = std::expected<FileBytes, ErrorChain>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes held(const FileBytes& table) { return Bytes(table.bytes().begin(), table.bytes().end()); }

// Every value 0..255 in turn, so that lost, repeated or shifted bytes show.
Bytes byte_pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return bytes;
}

void write_exactly(int fd, const Bytes& bytes) {
  ASSERT_EQ(write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())), 0);
}

void expect_failure(const ReadResult& result, const std::string& message, const std::string& cause) {
  ASSERT_FALSE(result.has_value()) << "read " << result->size() << " bytes";
  EXPECT_EQ(result.error().message(), message);
  EXPECT_EQ(result.error().cause(), cause);
}

// A private folder that others may enter, so a file in it can be refused
// for its own mode and not for the folder's.
class TableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tavik-table-file-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
    ASSERT_EQ(::chmod(name, 0755), 0);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path_of(const std::string& name) const { return folder_ + "/" + name; }

  std::string file_with(const std::string& name, const Bytes& bytes, mode_t mode = 0644) {
    const std::string path = path_of(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    EXPECT_GE(fd, 0);
    write_exactly(fd, bytes);
    ::close(fd);
    return path;
  }

  std::string fifo(const std::string& name) {
    const std::string path = path_of(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }

 private:
  std::string folder_;
};

TEST_F(TableFileTest, ReadsEveryByteOfARegularFile) {
  for (std::size_t size : {0UL, 1UL, 31UL, 4095UL, 4096UL, 4097UL, 70000UL}) {
    SCOPED_TRACE(size);
    const Bytes content = byte_pattern(size);
    const auto result = read_table_file(file_with("table-" + std::to_string(size), content).c_str(), DMI_TABLE_LONGEST);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(held(*result), content);
  }
}

// procfs reports size 0 and sysfs a whole page whatever a file holds; the
// firmware tables live in sysfs, so only the end of the file counts.
TEST_F(TableFileTest, ReportedSizeIsOnlyAHint) {
  const struct {
    const char* path;
    const char* content;
  } cases[] = {
      {"/proc/sys/kernel/ostype", "Linux\n"},  // reports 0 bytes
      {"/sys/class/mem/null/dev", "1:3\n"},    // reports 4096 bytes
  };
  std::string absent;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    struct stat status {};
    if (::stat(c.path, &status) != 0) {
      absent += std::string(" ") + c.path;
      continue;
    }
    ASSERT_NE(static_cast<std::size_t>(status.st_size), std::string_view(c.content).size());
    const auto result = read_table_file(c.path, DMI_TABLE_LONGEST);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(held(*result), bytes_of(c.content));
  }
  if (!absent.empty()) GTEST_SKIP() << "not on this machine, so not checked:" << absent;
}

// The kernel publishes the tables as regular files. Whatever else stands at
// a path is refused right after the open, which does not wait for a FIFO's
// writer, and before a single read: a FIFO could block for ever and a
// device such as /dev/zero never ends.
TEST_F(TableFileTest, RefusesWhatIsNotARegularFileAtOnce) {
  const std::string pipe = fifo("no-writer");
  for (const std::string& path : {pipe, std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    expect_failure(read_table_file(path.c_str(), DMI_TABLE_LONGEST), "Unable to read " + path,
                   "Invalid argument (os error 22)");
  }
}

// A file longer than the bound is refused: by the size it reports when
// that is already too large (at once, however large the file is), and by
// the read itself when the reported size says nothing, as in procfs, or is
// outgrown while the file is read.
TEST_F(TableFileTest, RefusesAFileLongerThanTheBound) {
  const std::string at_bound = file_with("at-bound", byte_pattern(100));
  const auto whole = read_table_file(at_bound.c_str(), 100);
  ASSERT_TRUE(whole.has_value()) << whole.error().message();
  EXPECT_EQ(held(*whole), byte_pattern(100));

  const std::string over_bound = file_with("over-bound", byte_pattern(101));
  const std::string sparse = file_with("sparse", {});
  ASSERT_EQ(::truncate(sparse.c_str(), off_t{3} << 30), 0);  // 3 GiB of holes, no disk space
  const struct {
    std::string path;
    std::size_t longest;
  } cases[] = {
      {over_bound, 100},
      {sparse, DMI_TABLE_LONGEST},
      {"/proc/sys/kernel/ostype", 4},  // reports 0 bytes, holds "Linux\n"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    expect_failure(read_table_file(c.path.c_str(), c.longest), "Unable to read " + c.path,
                   "File too large (os error 27)");
  }
}

TEST_F(TableFileTest, MissingFileCannotBeOpened) {
  const std::string path = path_of("missing");
  expect_failure(read_table_file(path.c_str(), DMI_TABLE_LONGEST), "Can't open " + path, "No such file or directory (os error 2)");
}

// A folder opens read-only like a file; the refusal comes from read.
TEST_F(TableFileTest, DirectoryCannotBeRead) {
  const std::string path = path_of("folder");
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  expect_failure(read_table_file(path.c_str(), DMI_TABLE_LONGEST), "Unable to read " + path, "Is a directory (os error 21)");
}

TEST_F(TableFileTest, FileTheUserMayNotReadIsRefusedAtOpen) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become an unprivileged user in a child";
  const std::string path = file_with("root-only", bytes_of("secret"), 0600);
  constexpr int COULD_NOT_DROP_RIGHTS = 99;
  const auto run = fixtures::run_in_child([&] {
    constexpr uid_t NOBODY = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) return COULD_NOT_DROP_RIGHTS;
    const auto result = read_table_file(path.c_str(), DMI_TABLE_LONGEST);
    if (result) return 1;
    (void)write_all(STDERR_FILENO, result.error().message() + "\n" + result.error().cause().value_or("no cause"));
    return 0;
  });
  ASSERT_NE(run.exit_status, COULD_NOT_DROP_RIGHTS) << "setuid to an unprivileged user failed";
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.standard_error(), "Can't open " + path + "\nPermission denied (os error 13)");
}

std::size_t open_descriptor_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(TableFileTest, ClosesTheFileOnEveryPath) {
  const std::string readable = file_with("readable", byte_pattern(100));
  const std::string folder = path_of("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string missing = path_of("missing");
  const std::string pipe = fifo("pipe");
  const std::string long_file = file_with("long", byte_pattern(101));

  const std::size_t before = open_descriptor_count();
  for (const std::string& path : {readable, folder, missing, pipe, long_file}) {
    (void)read_table_file(path.c_str(), 100);
  }
  EXPECT_EQ(open_descriptor_count(), before);
}

// The Debug line needs an installed log, which a forked child keeps to
// itself (log_only_in_children.h).
TEST_F(TableFileTest, LogsTheByteCountOnlyAfterAWholeRead) {
  ASSERT_NO_FATAL_FAILURE(fixtures::assert_no_log_in_test_process());
  const std::string table = file_with("table", byte_pattern(31));
  const std::string empty = file_with("empty", {});
  const std::string folder = path_of("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string missing = path_of("missing");

  const struct {
    bool verbose;
    std::vector<std::string> lines;
  } cases[] = {
      {false, {}},
      {true,
       {"[DEBUG][tavik_serial] Read 31 bytes from " + table + "\n",
        "[DEBUG][tavik_serial] Read 0 bytes from " + empty + "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verbose ? "verbose" : "not verbose");
    const auto run = fixtures::run_in_child([&] {
      if (!install_log(c.verbose)) return 100;
      for (const std::string& path : {table, missing, empty, folder}) (void)read_table_file(path.c_str(), DMI_TABLE_LONGEST);
      return 0;
    });
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.stderr_writes, c.lines);
  }
}

}  // namespace
}  // namespace tavik

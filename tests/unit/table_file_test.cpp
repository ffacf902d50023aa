// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/table_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "os/write_all.h"
#include "forked_child.h"
#include "log/log.h"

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
    const auto result = read_table_file(file_with("table-" + std::to_string(size), content).c_str());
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
    const auto result = read_table_file(c.path);
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(held(*result), bytes_of(c.content));
  }
  if (!absent.empty()) GTEST_SKIP() << "not on this machine, so not checked:" << absent;
}

// Waits until `condition` holds; false if it still does not after ten
// seconds, so that a broken reader fails the test instead of hanging it.
template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs read_table_file on a FIFO in a thread of its own, with the test as
// the writer at the other end. The test can see which call the reader is
// blocked in, so it can act at a known point of the read.
class FifoRead {
 public:
  explicit FifoRead(std::string path)
      : path_(std::move(path)), thread_([this] {
          reader_id_ = static_cast<pid_t>(::gettid());
          result_ = read_table_file(path_.c_str());
        }) {}
  // A test that stopped early may leave the reader asleep in open: a writer
  // that comes and goes lets it through to the end of the file.
  ~FifoRead() {
    if (!thread_.joinable()) return;
    const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    thread_.join();
  }

  // Waits until the reader sleeps inside the system call `number` (as
  // /proc shows it); false if that does not happen within ten seconds.
  bool wait_until_blocked_in(long number) const {
    return eventually([&] { return current_system_call() == number; });
  }

  void interrupt(int signal_number) { ::pthread_kill(thread_.native_handle(), signal_number); }

  ReadResult finish() {
    thread_.join();
    return std::move(result_);
  }

 private:
  // The number of the system call the reader sleeps in, or -1 while it runs.
  long current_system_call() const {
    const pid_t id = reader_id_.load();
    if (id == 0) return -1;
    const std::string path = "/proc/self/task/" + std::to_string(id) + "/syscall";
    char text[64] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0 || text[0] < '0' || text[0] > '9') return -1;  // "running", or "-1 ..." in user space
    return std::strtol(text, nullptr, 10);
  }

  const std::string path_;
  std::atomic<pid_t> reader_id_{0};
  ReadResult result_ = std::unexpected(ErrorChain::from_message("not read"));
  std::thread thread_;
};

// The test's end of a FIFO; closing it ends the reader's file. Declared
// after the FifoRead, it is closed before the reader is joined.
class FifoWriter {
 public:
  // Opening without O_NONBLOCK would sleep for ever if the reader never
  // came; this fails after a while instead.
  explicit FifoWriter(const std::string& path) {
    eventually([&] { return (fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; });
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, O_WRONLY);
  }
  ~FifoWriter() { close(); }

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int bytes_waiting() const {
    int count = -1;
    ::ioctl(fd_, FIONREAD, &count);
    return count;
  }

 private:
  int fd_ = -1;
};

// A FIFO reports size 0 and yields its bytes in as many reads as its writer
// makes; each piece here is consumed before the next is written, and all of
// them together outgrow the first capacity given to a file of unknown size.
TEST_F(TableFileTest, ReadsAFifoUntilItsWriterCloses) {
  const std::string path = fifo("pieces");
  FifoRead reader(path);
  FifoWriter writer(path);
  ASSERT_TRUE(writer.is_open());
  Bytes expected;
  for (int piece = 0; piece < 5; ++piece) {
    ASSERT_TRUE(reader.wait_until_blocked_in(SYS_read));
    const Bytes bytes = byte_pattern(3000 + static_cast<std::size_t>(piece));
    write_exactly(writer.fd(), bytes);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    // The reader takes this piece and asks for more before the next comes.
    ASSERT_TRUE(eventually([&] { return writer.bytes_waiting() == 0; })) << "the reader stopped reading";
  }
  writer.close();
  const auto result = reader.finish();
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(held(*result), expected);
}

// Open flags of every descriptor of this process that refers to `path`.
std::vector<long> open_flags_of_descriptors_on(const std::string& path) {
  std::vector<long> flags;
  DIR* folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) return flags;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string fd = entry->d_name;
    char target[4096] = {};
    const std::string link = "/proc/self/fd/" + fd;
    if (::readlink(link.c_str(), target, sizeof target - 1) < 0 || target != path) continue;
    const std::string info_path = "/proc/self/fdinfo/" + fd;
    char info[512] = {};
    const int info_fd = ::open(info_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (info_fd < 0) continue;
    (void)!::read(info_fd, info, sizeof info - 1);
    ::close(info_fd);
    if (const char* at = std::strstr(info, "flags:")) flags.push_back(std::strtol(at + 6, nullptr, 8));
  }
  ::closedir(folder);
  return flags;
}

TEST_F(TableFileTest, OpensReadOnlyWithCloseOnExec) {
  const std::string path = fifo("flags");
  FifoRead reader(path);
  FifoWriter writer(path);
  ASSERT_TRUE(writer.is_open());
  ASSERT_TRUE(reader.wait_until_blocked_in(SYS_read));

  std::vector<long> reader_flags;
  for (long flags : open_flags_of_descriptors_on(path)) {
    if ((flags & O_ACCMODE) != O_WRONLY) reader_flags.push_back(flags);  // the test's own end is O_WRONLY
  }
  writer.close();
  ASSERT_TRUE(reader.finish().has_value());

  ASSERT_EQ(reader_flags.size(), 1U);
  EXPECT_EQ(reader_flags[0] & O_ACCMODE, O_RDONLY);
  EXPECT_NE(reader_flags[0] & O_CLOEXEC, 0);
  EXPECT_EQ(reader_flags[0] & (O_APPEND | O_NONBLOCK), 0);
}

volatile sig_atomic_t signals_caught = 0;
void count_signal(int) { signals_caught = signals_caught + 1; }

// A handler installed without SA_RESTART makes the kernel fail a sleeping
// open or read with EINTR instead of restarting it.
TEST_F(TableFileTest, RetriesOpenAndReadInterruptedBySignals) {
  struct sigaction interrupting {};
  interrupting.sa_handler = count_signal;
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupting, &previous), 0);
  signals_caught = 0;

  const std::string path = fifo("interrupted");
  FifoRead reader(path);
  // Opening a FIFO sleeps until a writer comes.
  ASSERT_TRUE(reader.wait_until_blocked_in(SYS_openat));
  reader.interrupt(SIGUSR1);
  ASSERT_TRUE(eventually([] { return signals_caught == 1; }));
  ASSERT_TRUE(reader.wait_until_blocked_in(SYS_openat)) << "the interrupted open was not repeated";

  FifoWriter writer(path);
  ASSERT_TRUE(writer.is_open());
  ASSERT_TRUE(reader.wait_until_blocked_in(SYS_read));
  reader.interrupt(SIGUSR1);
  ASSERT_TRUE(eventually([] { return signals_caught == 2; }));

  ASSERT_TRUE(reader.wait_until_blocked_in(SYS_read));
  write_exactly(writer.fd(), bytes_of("after two signals"));
  writer.close();
  const auto result = reader.finish();
  ::sigaction(SIGUSR1, &previous, nullptr);

  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(held(*result), bytes_of("after two signals"));
}

TEST_F(TableFileTest, MissingFileCannotBeOpened) {
  const std::string path = path_of("missing");
  expect_failure(read_table_file(path.c_str()), "Can't open " + path, "No such file or directory (os error 2)");
}

// A folder opens read-only like a file; the refusal comes from read.
TEST_F(TableFileTest, DirectoryCannotBeRead) {
  const std::string path = path_of("folder");
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  expect_failure(read_table_file(path.c_str()), "Unable to read " + path, "Is a directory (os error 21)");
}

TEST_F(TableFileTest, FileTheUserMayNotReadIsRefusedAtOpen) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become an unprivileged user in a child";
  const std::string path = file_with("root-only", bytes_of("secret"), 0600);
  constexpr int COULD_NOT_DROP_RIGHTS = 99;
  const auto run = testing::run_in_child([&] {
    constexpr uid_t NOBODY = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) return COULD_NOT_DROP_RIGHTS;
    const auto result = read_table_file(path.c_str());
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

  const std::size_t before = open_descriptor_count();
  for (const std::string& path : {readable, folder, missing}) (void)read_table_file(path.c_str());
  EXPECT_EQ(open_descriptor_count(), before);
}

// The Debug line needs an installed log, which a forked child keeps to
// itself; see log_test.cpp for why a log installed earlier makes it skip.
TEST_F(TableFileTest, LogsTheByteCountOnlyAfterAWholeRead) {
  if (log_enabled(LogLevel::Error)) {
    GTEST_SKIP() << "a log was installed earlier in this process; run this test on its own (ctest does)";
  }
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
    const auto run = testing::run_in_child([&] {
      if (!install_log(c.verbose)) return 100;
      for (const std::string& path : {table, missing, empty, folder}) (void)read_table_file(path.c_str());
      return 0;
    });
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.stderr_writes, c.lines);
  }
}

}  // namespace
}  // namespace tavik

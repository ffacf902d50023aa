// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "tool_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "file_contents.h"
#include "cli/run.h"
#include "cli/tool_main.h"
#include "os/line_output.h"
#include "os/write_all.h"

namespace tavik::fixtures {
namespace {

// An unnamed file that a child writes and the parent reads back.
int unnamed_file() {
  // The file has no name and goes away when its last descriptor closes; the child inherits this
  // descriptor across fork, and the parent reads back what the child wrote through it.
  const int fd = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  return fd;
}

void write_file(const std::string& path, const Bytes& bytes) {
  // Mode 0444 only takes effect when the file is created, which replace() ensures by removing the
  // old path first; this descriptor can still write because it was opened write-only.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0444);
  if (fd < 0) std::abort();
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (write_all(fd, view) != 0) std::abort();
  ::close(fd);
}

// What the binary's main does once the process is prepared, on `files`.
int run_as_main(const std::vector<std::string>& argv, const FirmwareFiles& files) {
  std::vector<const char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(argument.c_str());
  // The pointer array ends in a null entry, as a real main's argv does; the argc passed on does
  // not count it.
  pointers.push_back(nullptr);
  StandardOutput output;
  return tool_main(static_cast<int>(argv.size()), pointers.data(), files, output);
}

}  // namespace

ToolRun::ToolRun() {
  // mkdtemp overwrites the XXXXXX in place, so afterwards pattern holds the name of the folder it
  // created.
  std::string pattern = "/tmp/tavik-serial-run-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  folder_ = pattern;
}

ToolRun::~ToolRun() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when the folder or its files cannot
  // be removed.
  std::filesystem::remove_all(folder_, ignored);
}

std::string ToolRun::path(TableFile file) const {
  return folder_ + (file == TableFile::EntryPoint ? "/smbios_entry_point" : "/DMI");
}

std::string ToolRun::entry_point_path() const { return path(TableFile::EntryPoint); }
std::string ToolRun::table_path() const { return path(TableFile::Table); }

void ToolRun::replace(TableFile file) const {
  std::error_code ignored;
  // remove_all clears either a file or a folder left by directory_at, and a missing path is not an
  // error.
  std::filesystem::remove_all(path(file), ignored);
}

ToolRun& ToolRun::with_firmware(const Firmware& firmware) {
  with_entry_point(firmware.entry_point);
  return with_table(firmware.table);
}

ToolRun& ToolRun::with_entry_point(const Bytes& bytes) {
  replace(TableFile::EntryPoint);
  write_file(path(TableFile::EntryPoint), bytes);
  return *this;
}

ToolRun& ToolRun::with_table(const Bytes& bytes) {
  replace(TableFile::Table);
  write_file(path(TableFile::Table), bytes);
  return *this;
}

ToolRun& ToolRun::without(TableFile file) {
  replace(file);
  return *this;
}

ToolRun& ToolRun::directory_at(TableFile file) {
  replace(file);
  // A folder where the tool expects a file lets tests see how a run reports that path.
  if (::mkdir(path(file).c_str(), 0755) != 0) std::abort();
  return *this;
}

ToolRun& ToolRun::with_stderr_into_stdout() {
  merged_ = true;
  return *this;
}

RunResult ToolRun::run(const std::vector<std::string>& argv) const {
  const int out = unnamed_file();
  // When merged, both streams share one descriptor and so one file offset, and writes land in the
  // order they happen; result.err then stays empty.
  const int err = merged_ ? out : unnamed_file();
  // Both paths are built before the fork, so the child's c_str pointers refer to strings in its
  // own copy of memory.
  const std::string entry_point = entry_point_path();
  const std::string table = table_path();

  const pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    // _exit skips atexit handlers and static destructors, so the child does not run cleanup that
    // belongs to the parent; status 127 marks a failed redirect.
    if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(127);
    ::_exit(run_as_main(argv, FirmwareFiles{entry_point.c_str(), table.c_str()}));
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it, and any other failure aborts the test.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) std::abort();
  }
  RunResult result;
  result.out = file_contents(out);
  if (!merged_) result.err = file_contents(err);
  // Only one of status and signal is set, depending on how the child ended; the other keeps its
  // default.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  ::close(out);
  // With merged output, err is the same descriptor as out, so it is closed only once.
  if (!merged_) ::close(err);
  return result;
}

}  // namespace tavik::fixtures

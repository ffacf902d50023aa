// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "sandbox.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "child_output.h"
#include "file_contents.h"
#include "sandbox_child.h"
#include "smbios_dumps.h"
#include "sys_hiding_ruleset.h"

#ifndef TAVIK_BINARY
// With TAVIK_BINARY unset, the default program is empty, and start() reports that instead of
// running anything.
#define TAVIK_BINARY ""
#endif
#ifndef TAVIK_TOOL_EMULATOR
// An empty emulator means the tool runs natively, and tool_emulator() then gives nullopt.
#define TAVIK_TOOL_EMULATOR ""
#endif

extern char** environ;

namespace tavik::fixtures {
namespace {

// Variables that configure a sanitizer build of the program; they are
// passed on so that its reports end the run with the configured status.
constexpr std::array<std::string_view, 5> FORWARDED_VARIABLE_PREFIXES = {
    "ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS=", "MSAN_OPTIONS=", "TSAN_OPTIONS="};

// Collects, in environ's order, every variable that starts with one of the prefixes, whole with
// its value. The child gets these ahead of any from with_environment.
std::vector<std::string> forwarded_environment() {
  std::vector<std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    for (std::string_view prefix : FORWARDED_VARIABLE_PREFIXES) {
      if (variable.starts_with(prefix)) variables.emplace_back(variable);
    }
  }
  return variables;
}

// A vector of C strings ending in nullptr, pointing into `strings`.
std::vector<char*> c_string_array(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  // The pointers are data() of each string, so the strings must neither change nor be reallocated
  // while the array is used. start() keeps both vectors alive past the fork.
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The e_machine field of an ELF file's header; 0 for anything else.
std::uint16_t elf_machine(const char* path) {
  // Twenty bytes reach e_machine at offsets 18 and 19. A shorter file, or one without the ELF
  // magic, gives 0.
  unsigned char header[20] = {};
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t got = ::read(fd, header, sizeof header);
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof header) || ::memcmp(header, "\x7f" "ELF", 4) != 0) return 0;
  // Byte 5 is 1 for a little-endian file. For example, bytes 0xB7 0x00 read as 0x00B7 there, and
  // as 0xB700 in a big-endian file.
  const bool little_endian = header[5] == 1;
  return static_cast<std::uint16_t>(little_endian ? header[18] | header[19] << 8 : header[18] << 8 | header[19]);
}

// A cross build's test process itself runs under the emulator, and the
// kernel can execute a program built for the same machine only where
// binfmt_misc has been set up for it, which needs root and is often absent:
// such a program is always started through the emulator instead.
bool needs_emulator(const std::string& program) {
  if (!tool_emulator()) return false;
  // Computed once for the test process. When its own header cannot be read (0), no program is
  // treated as needing the emulator.
  static const std::uint16_t own_machine = elf_machine("/proc/self/exe");
  return own_machine != 0 && elf_machine(program.c_str()) == own_machine;
}

// The emulator's command line for `program` with `argv`; qemu-user's -0
// hands the program the argv[0] asked for (an empty one for an empty argv,
// as Linux does).
std::vector<std::string> emulator_command(const std::string& program, const std::vector<std::string>& argv) {
  // For example, argv {"tavik-serial", "--x"} and program "/proc/self/fd/5" give {emulator, "-0",
  // "tavik-serial", "/proc/self/fd/5", "--x"}.
  std::vector<std::string> command = {TAVIK_TOOL_EMULATOR, "-0", argv.empty() ? "" : argv.front(), program};
  if (!argv.empty()) command.insert(command.end(), argv.begin() + 1, argv.end());
  return command;
}

std::string error_text(int error_number) {
  // Error number 0 stands for a step that reported no error yet did not have its effect.
  return error_number == 0 ? std::string("it did not take effect") : std::string(strerror(error_number));
}

// A descriptor owned here: closed when it goes out of scope.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  // Moving hands the number over and leaves the source at -1, so only one owner ever closes it.
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    // Because release() runs before reset(), moving a Descriptor onto itself keeps its descriptor
    // open.
    reset(other.release());
    return *this;
  }
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the held descriptor, if any, before taking the new one. A plain reset() just closes.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Moves a fresh descriptor above 2 (and sets close-on-exec), so it can never
// be mistaken for a standard stream in the child.
Descriptor above_standard_streams(int fd) {
  // A failed open passes through as an empty Descriptor holding -1.
  if (fd < 0) return Descriptor();
  // F_DUPFD_CLOEXEC gives the lowest free number from 3 up. The original is closed either way, so
  // a failed duplication leaves -1.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return Descriptor(moved);
}

struct Pipe {
  Descriptor read_end;
  Descriptor write_end;
};

std::optional<Pipe> make_pipe() {
  int ends[2];
  // Both ends come out close-on-exec and numbered above 2.
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{above_standard_streams(ends[0]), above_standard_streams(ends[1])};
}

// The descriptors standing behind the child's standard streams: the ends
// the child gets and the read ends the parent keeps.
struct Streams {
  // Indexed by stream number 0 to 2. An entry stays at -1 for Stream::Closed and for a closed
  // stdin, and start() hands that -1 to the child as is.
  std::array<Descriptor, 3> child_ends;
  Descriptor out_reader;
  Descriptor err_reader;
  Descriptor out_file;  // a Stream::RegularFile, read once the program has ended
  Descriptor err_file;
  std::size_t out_filler = 0;  // bytes put into a Stream::FullPipe beforehand
};

// The check after the run relies on every filler byte being this one.
constexpr char FILLER_BYTE = '#';

// Writes filler bytes into the pipe until it takes no more; the write end
// is left non-blocking or not, as asked. Returns the count, or nullopt.
std::optional<std::size_t> fill_pipe(int write_end, bool leave_non_blocking) {
  const int flags = ::fcntl(write_end, F_GETFL);
  // Non-blocking while filling, so the write that the full pipe refuses returns EAGAIN instead of
  // waiting forever.
  if (flags < 0 || ::fcntl(write_end, F_SETFL, flags | O_NONBLOCK) != 0) return std::nullopt;
  const std::string chunk(4096, FILLER_BYTE);
  std::size_t filled = 0;
  for (;;) {
    // A nearly full pipe may take only part of a chunk; the count adds what was actually taken.
    const ssize_t written = ::write(write_end, chunk.data(), chunk.size());
    if (written > 0) {
      filled += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) break;
    // Any other error, or a write of 0 bytes, gives nullopt, with errno left for the caller's
    // message.
    return std::nullopt;
  }
  // For FullPipe the original flags come back, so the program's write blocks. FullNonBlockingPipe
  // keeps O_NONBLOCK, so its write gets EAGAIN.
  if (!leave_non_blocking && ::fcntl(write_end, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::nullopt;
  return filled;
}

// An O_PATH descriptor: open, but good for neither reading nor writing.
std::optional<std::string> open_path_only(Descriptor& child_end) {
  // Reads and writes on an O_PATH descriptor fail with EBADF.
  child_end = above_standard_streams(::open("/", O_PATH | O_CLOEXEC));
  if (child_end.get() < 0) return std::string("O_PATH open of /: ") + strerror(errno);
  return std::nullopt;
}

std::optional<std::string> open_output_stream(Stream stream, Descriptor& child_end, Descriptor& reader,
                                              Descriptor& file, std::size_t* filler = nullptr) {
  switch (stream) {
    case Stream::PathOnly:
      return open_path_only(child_end);
    case Stream::RegularFile: {
      // A memfd gives the stream a regular file without touching a disk. child_end is a second
      // descriptor on the same file, and start() reads the file back through `file` after the run.
      file = above_standard_streams(::memfd_create("tavik-serial-stream", MFD_CLOEXEC));
      if (file.get() < 0) return std::string("memfd_create: ") + strerror(errno);
      child_end = above_standard_streams(::dup(file.get()));
      if (child_end.get() < 0) return std::string("dup: ") + strerror(errno);
      return std::nullopt;
    }
    case Stream::FullPipe:
    case Stream::FullNonBlockingPipe: {
      // Only standard output passes `filler`, so a full pipe asked for standard error ends here as
      // a problem.
      if (filler == nullptr) return std::string("a full pipe is for standard output only");
      auto pipe = make_pipe();
      if (!pipe) return std::string("pipe: ") + strerror(errno);
      const auto filled = fill_pipe(pipe->write_end.get(), stream == Stream::FullNonBlockingPipe);
      if (!filled) return std::string("filling a pipe: ") + strerror(errno);
      *filler = *filled;
      // The child gets the filled write end. The parent keeps the read end, so it reads the filler
      // first and then the program's output.
      child_end = std::move(pipe->write_end);
      reader = std::move(pipe->read_end);
      return std::nullopt;
    }
    case Stream::Captured: {
      auto pipe = make_pipe();
      if (!pipe) return std::string("pipe: ") + strerror(errno);
      child_end = std::move(pipe->write_end);
      reader = std::move(pipe->read_end);
      return std::nullopt;
    }
    case Stream::BrokenPipe: {
      auto pipe = make_pipe();
      if (!pipe) return std::string("pipe: ") + strerror(errno);
      child_end = std::move(pipe->write_end);
      return std::nullopt;  // the read end closes here: nobody will ever read
    }
    case Stream::Full:
      // Every write to /dev/full fails with ENOSPC.
      child_end = above_standard_streams(::open("/dev/full", O_WRONLY | O_CLOEXEC));
      if (child_end.get() < 0) return std::string("/dev/full: ") + strerror(errno);
      return std::nullopt;
    case Stream::Closed:
      // Closed leaves child_end at -1.
      return std::nullopt;
  }
  // Reached only for a value outside the enumerators, which is treated like Closed.
  return std::nullopt;
}

std::optional<std::string> open_streams(bool stdin_closed, bool stdin_path_only, Stream out, Stream err,
                                        Streams& streams) {
  // A path-only stdin wins when with_stdin_closed() was asked too.
  if (stdin_path_only) {
    if (auto problem = open_path_only(streams.child_ends[0])) return problem;
  } else if (!stdin_closed) {
    streams.child_ends[0] = above_standard_streams(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (streams.child_ends[0].get() < 0) return std::string("/dev/null: ") + strerror(errno);
  }
  // Standard output is opened first. When it fails, standard error is never opened, and what was
  // made so far closes with `streams`.
  if (auto problem = open_output_stream(out, streams.child_ends[1], streams.out_reader, streams.out_file,
                                       &streams.out_filler)) {
    return problem;
  }
  return open_output_stream(err, streams.child_ends[2], streams.err_reader, streams.err_file);
}

// Maps the planned kind onto ChildFile::Kind enumerator by enumerator. Absent, and any value not
// listed, give Absent.
ChildFile::Kind child_kind(auto planned_kind) {
  using Kind = decltype(planned_kind);
  switch (planned_kind) {
    case Kind::Regular: return ChildFile::Kind::Regular;
    case Kind::Directory: return ChildFile::Kind::Directory;
    case Kind::Fifo: return ChildFile::Kind::Fifo;
    case Kind::Device: return ChildFile::Kind::Device;
    case Kind::Sparse: return ChildFile::Kind::Sparse;
    case Kind::Absent: break;
  }
  return ChildFile::Kind::Absent;
}

ChildFile child_file(const char* path, const auto& planned) {
  ChildFile file;
  file.path = path;
  file.kind = child_kind(planned.kind);
  // The ChildFile only points into planned's bytes and device text, so those must stay unchanged
  // until the fork.
  file.data = planned.bytes.data();
  file.size = planned.bytes.size();
  file.mode = planned.mode;
  file.device = planned.device.c_str();
  // For a sparse file, the size is the planned length, not the count of planned bytes.
  if (planned.kind == decltype(planned.kind)::Sparse) file.size = static_cast<std::size_t>(planned.size);
  return file;
}

std::string describe_setup_failure(const SetupFailure& failure) {
  // Reads as "sandbox: could not <step>: <error text>".
  return "sandbox: could not " + std::string(setup_step_text(failure.step)) + ": " +
         error_text(failure.error_number);
}

void append_escaped(std::ostream& stream, std::string_view bytes) {
  stream << '"';
  // Quotes and backslashes get a backslash, a newline becomes \n, and other bytes outside 0x20 to
  // 0x7E become \x with two hex digits. For example, the bytes a, 0x1B, 0xC3 print as "a\x1B\xC3".
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      stream << "\\n";
    } else if (c == '"' || c == '\\') {
      stream << '\\' << c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      stream << escaped;
    } else {
      stream << c;
    }
  }
  stream << '"';
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const RunResult& run) {
  // Each field starts on its own indented line. The signal line appears only for a non-zero
  // signal, with strsignal's text.
  stream << "\n  status: " << run.status;
  if (run.signal != 0) stream << "\n  signal: " << run.signal << " (" << strsignal(run.signal) << ")";
  if (!run.problem.empty()) stream << "\n  problem: " << run.problem;
  stream << "\n  out: ";
  append_escaped(stream, run.out);
  stream << "\n  err: ";
  append_escaped(stream, run.err);
  return stream << '\n';
}

// The program is empty when the build gave no TAVIK_BINARY.
Sandbox::Sandbox() : program_(TAVIK_BINARY) {}

Sandbox::PlannedFile& Sandbox::planned(TableFile file) {
  // Any TableFile other than EntryPoint refers to the table.
  return file == TableFile::EntryPoint ? entry_point_ : table_;
}

Sandbox& Sandbox::with_firmware(const Firmware& firmware) {
  // Both files become regular files with the firmware's bytes; their modes are kept.
  with_entry_point(firmware.entry_point);
  return with_table(firmware.table);
}

Sandbox& Sandbox::with_entry_point(Bytes bytes) {
  // Setting bytes also makes the file a regular one again, undoing an earlier without(),
  // directory_at() and the like.
  entry_point_.kind = PlannedFile::Kind::Regular;
  entry_point_.bytes = std::move(bytes);
  return *this;
}

Sandbox& Sandbox::with_table(Bytes bytes) {
  table_.kind = PlannedFile::Kind::Regular;
  table_.bytes = std::move(bytes);
  return *this;
}

Sandbox& Sandbox::without(TableFile file) {
  // Only the kind changes; the bytes, device, size and mode are kept.
  planned(file).kind = PlannedFile::Kind::Absent;
  return *this;
}

Sandbox& Sandbox::directory_at(TableFile file) {
  planned(file).kind = PlannedFile::Kind::Directory;
  return *this;
}

Sandbox& Sandbox::fifo_at(TableFile file) {
  planned(file).kind = PlannedFile::Kind::Fifo;
  return *this;
}

Sandbox& Sandbox::device_at(TableFile file, std::string device) {
  planned(file).kind = PlannedFile::Kind::Device;
  // The device text reaches the child as ChildFile::device.
  planned(file).device = std::move(device);
  return *this;
}

Sandbox& Sandbox::sparse_file_at(TableFile file, off_t size) {
  planned(file).kind = PlannedFile::Kind::Sparse;
  // Only the size is used for a sparse file; any planned bytes are ignored.
  planned(file).size = size;
  return *this;
}

Sandbox& Sandbox::with_mode(TableFile file, mode_t mode) {
  planned(file).mode = mode;
  return *this;
}

Sandbox& Sandbox::with_dump(std::string_view case_name) {
  // On failure the error is stored, and every later run or probe reports it without starting
  // anything. The other settings stay as they were.
  auto firmware = load_dump(case_name);
  if (!firmware) {
    setup_problem_ = firmware.error();
    return *this;
  }
  return with_firmware(*firmware);
}

Sandbox& Sandbox::as_user(uid_t uid, gid_t gid) {
  // Like groups, namespaces, an empty bounding set and refused calls, this makes needs_namespace()
  // true.
  user_ = std::pair{uid, gid};
  return *this;
}

Sandbox& Sandbox::with_groups(std::vector<gid_t> groups) {
  groups_ = std::move(groups);
  return *this;
}

Sandbox& Sandbox::with_stdin_closed() {
  stdin_closed_ = true;
  return *this;
}

Sandbox& Sandbox::with_stdin_path_only() {
  stdin_path_only_ = true;
  return *this;
}

Sandbox& Sandbox::with_every_capability_dropped() {
  empty_bounding_set_ = true;
  return *this;
}

Sandbox& Sandbox::in_user_namespace() {
  own_user_namespace_ = true;
  return *this;
}

Sandbox& Sandbox::in_user_namespace(IdMaps maps) {
  mapped_namespace_ = std::move(maps);
  return *this;
}

Sandbox& Sandbox::with_refused_system_call(long number, int error) {
  refused_calls_.push_back({number, error, std::nullopt});
  return *this;
}

Sandbox& Sandbox::with_refused_system_call(long number, std::uint32_t first_argument, int error) {
  refused_calls_.push_back({number, error, first_argument});
  return *this;
}

Sandbox& Sandbox::with_stdout(Stream stream) {
  stdout_ = stream;
  return *this;
}

Sandbox& Sandbox::with_stderr(Stream stream) {
  stderr_ = stream;
  return *this;
}

Sandbox& Sandbox::with_environment(std::vector<std::string> variables) {
  // Appended after earlier calls' variables and after the forwarded sanitizer variables; nothing
  // is deduplicated.
  environment_.insert(environment_.end(), variables.begin(), variables.end());
  return *this;
}

Sandbox& Sandbox::with_limit(int resource, rlim_t value) {
  // Kept in call order and handed to the child in that order.
  limits_.push_back({resource, value});
  return *this;
}

Sandbox& Sandbox::as_plain_process() {
  // Combined with anything needs_namespace() counts, start() refuses to run.
  plain_process_ = true;
  return *this;
}

Sandbox& Sandbox::with_program(std::string path) {
  program_ = std::move(path);
  return *this;
}

Sandbox& Sandbox::with_time_limit(std::chrono::milliseconds limit) {
  // Passed to collect_child_output. A run killed at this limit gets a problem text.
  time_limit_ = limit;
  return *this;
}

Sandbox& Sandbox::while_running(std::function<void(pid_t)> inspect) {
  // Called with the forked child's pid once its program has started, before its output is
  // collected. The pid may belong to a wrapper, which wait_until_sleeping_in looks past.
  inspect_ = std::move(inspect);
  return *this;
}

RunResult Sandbox::run(const std::vector<std::string>& argv) const {
  RunResult result = start(&argv);
  // Said on standard error too, so it shows in the test log even when the
  // test only compares the status.
  if (!result.problem.empty()) std::fprintf(stderr, "%s\n", result.problem.c_str());
  return result;
}

std::optional<std::string> Sandbox::probe() const {
  // A probe has no argv and opens no program, so it only checks that the requested setup can be
  // built and that the child ends with status 0.
  RunResult result = start(nullptr);
  if (!result.problem.empty()) return result.problem;
  if (result.status != 0) return "sandbox: the probe ended with status " + std::to_string(result.status);
  return std::nullopt;
}

bool Sandbox::needs_namespace() const {
  // Planned files, a pending setup problem, other ids, groups, namespaces, an empty bounding set
  // or refused calls all need the sandbox. Streams, environment, limits, the time limit, the
  // program and inspection do not.
  return entry_point_.kind != PlannedFile::Kind::Absent || table_.kind != PlannedFile::Kind::Absent ||
         !setup_problem_.empty() || user_ || groups_ || own_user_namespace_ || mapped_namespace_ ||
         empty_bounding_set_ || !refused_calls_.empty();
}

// The probe that answers sandbox_unavailable_reason() is never one.
bool Sandbox::runs_as_plain_process(bool is_probe) const {
  // A run needing none of that falls back to a plain process when the sandbox is unavailable. The
  // order of || means only such non-probe runs ever ask sandbox_unavailable_reason().
  return plain_process_ || (!is_probe && !needs_namespace() && sandbox_unavailable_reason());
}

// Everything the child needs is built here, before the fork; the child
// itself only makes system calls (see sandbox_child.h).
RunResult Sandbox::start(const std::vector<std::string>* argv) const {
  RunResult result;
  // A problem from with_dump() stops the run before any descriptor is opened.
  if (!setup_problem_.empty()) {
    result.problem = setup_problem_;
    return result;
  }

  const bool is_probe = argv == nullptr;
  const bool plain_process = runs_as_plain_process(is_probe);
  // Only an explicit as_plain_process() can get here, since the fallback requires
  // !needs_namespace().
  if (plain_process && needs_namespace()) {
    result.problem =
        "sandbox: a plain process gets no firmware files, other ids, namespace, dropped capability or refused call";
    return result;
  }
  // A plain process gets the descriptor of sys_hiding_ruleset() below. When that ruleset reports a
  // problem, nothing runs.
  if (plain_process && !sys_hiding_ruleset().problem.empty()) {
    result.problem = "sandbox: no plain process either: " + sys_hiding_ruleset().problem;
    return result;
  }
  Descriptor program;
  if (!is_probe) {
    if (program_.empty()) {
      result.problem = "sandbox: no program to run (built without TAVIK_BINARY; use with_program)";
      return result;
    }
    // Opened here, by the test process, so a program in a folder that the
    // switched-to user may not enter still runs.
    program = above_standard_streams(::open(program_.c_str(), O_PATH | O_CLOEXEC));
    // The message names the path and the open error.
    if (program.get() < 0) {
      result.problem = "sandbox: cannot open " + program_ + ": " + strerror(errno);
      return result;
    }
  }

  Streams streams;
  // A stream failure ends the run before the report pipe or the fork exists.
  if (auto problem = open_streams(stdin_closed_, stdin_path_only_, stdout_, stderr_, streams)) {
    result.problem = "sandbox: " + *problem;
    return result;
  }
  // The child sends a SetupFailure through this pipe when a setup step fails. Its write end is
  // close-on-exec.
  auto report = make_pipe();
  if (!report) {
    result.problem = std::string("sandbox: pipe: ") + strerror(errno);
    return result;
  }

  // A probe gets an empty argv, so its argv_pointers holds only nullptr.
  std::vector<std::string> arguments = argv != nullptr ? *argv : std::vector<std::string>{};
  // The emulator opens the program itself, as whoever the run is: it gets
  // the descriptor this process opened, so that a program in a folder the
  // switched-to user may not enter runs there too.
  const bool emulated = !is_probe && needs_emulator(program_);
  // The program goes in as the path of this process's O_PATH descriptor. For example, descriptor 5
  // gives "/proc/self/fd/5".
  if (emulated) arguments = emulator_command("/proc/self/fd/" + std::to_string(program.get()), arguments);
  // Forwarded sanitizer variables come first, then with_environment()'s. Nothing else from the
  // test's environment reaches the child.
  std::vector<std::string> environment = forwarded_environment();
  environment.insert(environment.end(), environment_.begin(), environment_.end());
  // These arrays point into arguments and environment, which therefore must not change until the
  // fork.
  const std::vector<char*> argv_pointers = c_string_array(arguments);
  const std::vector<char*> envp_pointers = c_string_array(environment);
  // Maps id 0 inside the new namespace onto this process's effective id, a range of one. For
  // example, euid 1000 gives "0 1000 1\n".
  const std::string uid_map = "0 " + std::to_string(::geteuid()) + " 1\n";
  const std::string gid_map = "0 " + std::to_string(::getegid()) + " 1\n";

  ChildPlan plan;
  plan.uid_map = uid_map.c_str();
  plan.gid_map = gid_map.c_str();
  plan.own_user_namespace = own_user_namespace_;
  // The IdMaps texts are passed as pointers into mapped_namespace_, which outlives the fork.
  if (mapped_namespace_) {
    plan.mapped_uid_map = mapped_namespace_->uid_map.c_str();
    plan.mapped_gid_map = mapped_namespace_->gid_map.c_str();
    plan.mapped_setgroups = mapped_namespace_->setgroups.c_str();
    plan.mapped_uid = mapped_namespace_->uid;
    plan.mapped_gid = mapped_namespace_->gid;
  }
  plan.empty_bounding_set = empty_bounding_set_;
  plan.plain_process = plain_process;
  // Only a plain process gets the ruleset's descriptor.
  if (plain_process) plan.sys_hiding_ruleset = sys_hiding_ruleset().fd;
  plan.hidden_paths[0] = "/sys";
  plan.hidden_paths[1] = SANDBOX_ENTRY_POINT_PATH;
  plan.hidden_paths[2] = SANDBOX_TABLE_PATH;
  std::vector<ChildPlan::RefusedCall> refused_calls;
  for (const RefusedCall& call : refused_calls_) {
    refused_calls.push_back(
        {call.number, call.error, call.first_argument.has_value(), call.first_argument.value_or(0)});
  }
  // Pointers into local vectors stay valid until start() returns, which covers the fork.
  plan.refused_calls = refused_calls.data();
  plan.refused_call_count = refused_calls.size();
  // The tables directory is wanted when either file is planned as anything but absent.
  plan.make_tables_directory =
      entry_point_.kind != PlannedFile::Kind::Absent || table_.kind != PlannedFile::Kind::Absent;
  // Both files are always described; an Absent kind is passed along as such.
  plan.files[0] = child_file(SANDBOX_ENTRY_POINT_PATH, entry_point_);
  plan.files[1] = child_file(SANDBOX_TABLE_PATH, table_);
  // A -1 here is a stream the child gets closed.
  for (int fd = 0; fd <= 2; ++fd) plan.stdio_sources[fd] = streams.child_ends[static_cast<std::size_t>(fd)].get();
  if (groups_) {
    plan.groups = groups_->data();
    plan.group_count = groups_->size();
  }
  if (user_) {
    plan.switch_user = true;
    plan.uid = user_->first;
    plan.gid = user_->second;
  }
  std::vector<ChildPlan::Limit> limits;
  for (const auto& [resource, value] : limits_) limits.push_back({resource, value});
  plan.limits = limits.data();
  plan.limit_count = limits.size();
  // The descriptor is -1 for a probe.
  plan.program_fd = program.get();
  // Under the emulator this process can only execute by path: qemu-user
  // implements no execveat.
  if (emulated) {
    // Execution goes by path to the emulator. The plan marks the program descriptor as one the
    // emulator inherits, since the /proc/self/fd path in its argv needs it open.
    plan.program_path = TAVIK_TOOL_EMULATOR;
    plan.program_fd_inherited = true;
  } else if (tool_emulator()) {
    // A program not run through the emulator, while this process itself runs under one, is
    // likewise executed by its path.
    plan.program_path = program_.c_str();
  }
  plan.argv = argv_pointers.data();
  plan.envp = envp_pointers.data();
  plan.report_fd = report->write_end.get();

  const pid_t child = ::fork();
  if (child < 0) {
    result.problem = std::string("sandbox: fork: ") + strerror(errno);
    return result;
  }
  // The child works from its own copy of the plan and of everything it points into.
  if (child == 0) run_sandbox_child(plan);

  // The parent keeps only the read ends, so each pipe ends when the child does.
  report->write_end.reset();
  for (Descriptor& end : streams.child_ends) end.reset();

  SetupFailure failure;
  ssize_t reported;
  do {
    // Retried on EINTR. It returns once the child writes a failure or the last write end closes.
    reported = ::read(report->read_end.get(), &failure, sizeof failure);
  } while (reported < 0 && errno == EINTR);

  // Only a complete SetupFailure counts as a failed setup. End of file, which comes when the
  // close-on-exec write end goes away at exec, or a short or failed read counts as executed.
  const bool executed = reported != static_cast<ssize_t>(sizeof failure);
  // Inspection happens only for a program that was started.
  if (executed && inspect_) inspect_(child);

  // The read ends are released, so Streams no longer closes them.
  ChildOutput output = collect_child_output(child, streams.out_reader.release(), streams.err_reader.release(),
                                            time_limit_);
  result.out = std::move(output.out);
  // There is a filler only when standard output was a full pipe.
  if (streams.out_filler > 0) {
    // The filler comes first and whole; what follows is the program's.
    if (result.out.find_first_not_of(FILLER_BYTE) < streams.out_filler) {
      result.problem = "sandbox: the filler of a full pipe came back changed";
    }
    // For example, a 65536-byte filler followed by "ok" leaves "ok". An output shorter than the
    // filler is emptied.
    result.out.erase(0, std::min(streams.out_filler, result.out.size()));
  }
  result.err = std::move(output.err);
  // For a RegularFile stream, the memfd's contents are read back here as the program's output.
  if (streams.out_file.get() >= 0) result.out = file_contents(streams.out_file.get());
  if (streams.err_file.get() >= 0) result.err = file_contents(streams.err_file.get());
  result.status = output.status;
  result.signal = output.signal;
  // A setup failure replaces any filler problem. The time-limit message is given only for a
  // program that started.
  if (!executed) {
    result.problem = describe_setup_failure(failure);
  } else if (output.killed_at_time_limit) {
    result.problem = "sandbox: killed after " + std::to_string(time_limit_.count()) + " ms (time limit)";
  }
  return result;
}

std::optional<std::string_view> tool_emulator() {
  // Taken from the build; empty means no emulator.
  constexpr std::string_view emulator = TAVIK_TOOL_EMULATOR;
  if (emulator.empty()) return std::nullopt;
  return emulator;
}

const std::optional<std::string>& sandbox_unavailable_reason() {
  // Probed once, on the first call, by a default Sandbox. C++ makes this static run its
  // initialisation only once, even across threads.
  static const std::optional<std::string> reason = Sandbox().probe();
  return reason;
}

const std::optional<std::string>& plain_process_unavailable_reason() {
  // A plain-process probe, computed once like the sandbox one.
  static const std::optional<std::string> reason = Sandbox().as_plain_process().probe();
  return reason;
}

const std::optional<std::string>& no_table_run_unavailable_reason() {
  static const std::optional<std::string> reason = []() -> std::optional<std::string> {
    const auto& no_sandbox = sandbox_unavailable_reason();
    const auto& no_plain_process = plain_process_unavailable_reason();
    // nullopt as soon as either way of running works; otherwise both reasons, joined by "; ".
    if (!no_sandbox || !no_plain_process) return std::nullopt;
    return *no_sandbox + "; " + *no_plain_process;
  }();
  return reason;
}

const std::optional<std::string>& user_switch_unavailable_reason() {
  static const std::optional<std::string> reason = []() -> std::optional<std::string> {
    // An unavailable sandbox gives its own reason first.
    if (const auto& no_sandbox = sandbox_unavailable_reason()) return no_sandbox;
    // Probes a switch to the nobody ids. Failing that, the probe's problem gets an explanatory
    // suffix.
    if (auto problem = Sandbox().as_user(NOBODY_UID, NOBODY_GID).probe()) {
      return *problem + " (running as another user needs a root test process outside any user namespace)";
    }
    return std::nullopt;
  }();
  return reason;
}

}  // namespace tavik::fixtures

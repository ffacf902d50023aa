// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// prometheus-textfile: writes this machine's vendor report (tavik-serial
// -r) as Prometheus metrics into node_exporter's textfile directory, where
// its textfile collector exports them (metrics_text.h).
//
//   prometheus-textfile [-t TOOL] [-g GROUP] DIRECTORY
//
// tavik-serial-prometheus.service runs it as root, since the firmware
// tables are root-only; a root that writes into a folder others can change
// could be made to write anywhere, so such a folder is refused. Exit
// statuses: 0 when the report was exported, 1 when the metrics say that the
// run failed, 2 when no metrics could be written (the old file is removed
// then), 3 when DIRECTORY or a folder above it can be changed by a user
// other than root (nothing is written or removed), 64 on a usage error.

#include <errno.h>
#include <grp.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <exception>
#include <optional>
#include <string>

#include "error/error_chain.h"
#include "installed_tool.h"
#include "label_value.h"
#include "metrics_file.h"
#include "metrics_text.h"
#include "os/write_all.h"
#include "safe_directory.h"
#include "tool_run.h"
#include "vendor_report.h"
#include "writer_options.h"

namespace tavik {
namespace {

constexpr int EXPORTED = 0;
constexpr int RUN_FAILED = 1;
constexpr int NOT_WRITTEN = 2;
constexpr int UNSAFE_DIRECTORY = 3;
constexpr int USAGE = 64;

void say(std::string_view text) {
  (void)write_all(STDERR_FILENO, "prometheus-textfile: " + std::string(text) + "\n");
}

// The message and its cause on one line.
std::string described(const ErrorChain& error) {
  return error.cause() ? error.message() + ": " + *error.cause() : error.message();
}

std::expected<gid_t, ErrorChain> group_id(const std::string& name) {
  std::array<char, 16384> buffer{};
  group entry{};
  group* found = nullptr;
  const int error = ::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
  if (found == nullptr) {
    return error == 0 ? std::unexpected(ErrorChain::from_message("no group " + name))
                      : std::unexpected(ErrorChain::with_cause("cannot look up the group " + name, error));
  }
  return found->gr_gid;
}

// The tool's own words where it gave any, without the line feeds that
// end them.
std::string failure_reason(const ToolRun& run) {
  std::string reason = run.standard_error;
  while (reason.ends_with('\n')) reason.pop_back();
  if (!reason.empty()) return reason;
  if (run.signal_number != 0) return "killed by signal " + std::to_string(run.signal_number);
  return "exit status " + std::to_string(run.exit_status);
}

std::expected<VendorReport, std::string> report_of(const std::string& tool) {
  auto run = run_tool(tool);
  if (!run) return std::unexpected(described(run.error()));
  if (run->exit_status != 0) return std::unexpected(failure_reason(*run));
  return read_vendor_report(run->standard_output);
}

int export_report(const WriterOptions& options) {
  const std::string metrics_path = options.directory + "/" + std::string(METRICS_FILE_NAME);
  auto directory = open_safe_directory(options.directory);
  if (!directory && directory.error().unsafe) {
    say("refusing " + options.directory + ": " + described(directory.error().error));
    return UNSAFE_DIRECTORY;
  }
  if (!directory) {
    say("cannot write " + metrics_path + ": " + described(directory.error().error));
    return NOT_WRITTEN;
  }
  auto group = group_id(options.group);
  if (!group) {
    remove_metrics_file(directory->fd());
    say("cannot write " + metrics_path + ": " + described(group.error()));
    return NOT_WRITTEN;
  }
  const auto outcome = report_of(options.tool);
  const std::time_t finished = std::time(nullptr);
  if (auto written = replace_metrics_file(directory->fd(), *group, metrics_text(outcome, finished)); !written) {
    remove_metrics_file(directory->fd());
    say("cannot write " + metrics_path + ": " + described(written.error()));
    return NOT_WRITTEN;
  }
  if (!outcome) {
    say("tavik-serial -r failed: " + bounded_utf8(outcome.error()));
    return RUN_FAILED;
  }
  return EXPORTED;
}

}  // namespace
}  // namespace tavik

int main(int argc, char** argv) {
  try {
    const auto options = tavik::read_writer_options(argc, argv, tavik::installed_tool());
    if (!options) {
      (void)tavik::write_all(STDERR_FILENO, tavik::WRITER_USAGE);
      return tavik::USAGE;
    }
    return tavik::export_report(*options);
  } catch (const std::exception& exception) {
    // Only the standard library throws; memory ran out, or a precondition
    // of its was broken. No metrics were written by this run.
    tavik::say(std::string("internal error: ") + exception.what());
    return tavik::NOT_WRITTEN;
  }
}

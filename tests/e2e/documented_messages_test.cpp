// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The troubleshooting tables of the README and of docs/troubleshooting.md
// quote the tool's messages. Here the quotes are read from the documents
// themselves and held against real runs of the binary, so the two cannot
// drift apart: every quoted row must be printed by one of the runs below,
// and every run must print a documented row.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "sandbox_fixture.h"

namespace tavik::fixtures {
namespace {

// One row of a troubleshooting table: the code spans of its first cell,
// which one and the same run prints, each as a part of its output.
struct QuotedRow {
  std::string document;
  std::string heading;
  std::vector<std::string> quotes;
};

// The rows of this heading's table are messages no firmware table can
// cause; they are held against the tool's source instead of a run.
constexpr std::string_view SOURCE_CHECKED_HEADING = "## Messages that no table can cause";

// The code spans of a Markdown text, as CommonMark reads them: a run of n
// backticks opens a span that the next run of exactly n closes, and one
// space is stripped from each end of a span that both begins and ends with
// one (so ``a `b` c`` quotes backticks).
std::vector<std::string> code_spans(std::string_view text) {
  std::vector<std::string> spans;
  std::size_t at = 0;
  while ((at = text.find('`', at)) != std::string_view::npos) {
    const std::size_t run = text.find_first_not_of('`', at) == std::string_view::npos
                                ? text.size() - at
                                : text.find_first_not_of('`', at) - at;
    const std::string_view fence = text.substr(at, run);
    std::size_t close = at + run;
    while ((close = text.find(fence, close)) != std::string_view::npos &&
           close + run < text.size() && text[close + run] == '`') {
      close = text.find_first_not_of('`', close);
    }
    if (close == std::string_view::npos) break;
    std::string span(text.substr(at + run, close - at - run));
    if (span.size() >= 2 && span.front() == ' ' && span.back() == ' ' &&
        span.find_first_not_of(' ') != std::string::npos) {
      span = span.substr(1, span.size() - 2);
    }
    spans.push_back(span);
    at = close + run;
  }
  return spans;
}

// The first cell of a table row "| a | b |": the text up to the first "|"
// that lies outside a code span.
std::string first_cell(std::string_view row) {
  std::size_t at = 1;
  bool in_span = false;
  std::size_t fence = 0;
  while (at < row.size()) {
    if (row[at] == '`') {
      const std::size_t end = row.find_first_not_of('`', at);
      const std::size_t run = (end == std::string_view::npos ? row.size() : end) - at;
      if (!in_span) {
        in_span = true;
        fence = run;
      } else if (run == fence) {
        in_span = false;
      }
      at += run;
      continue;
    }
    if (row[at] == '|' && !in_span) break;
    ++at;
  }
  return std::string(row.substr(1, at - 1));
}

// The quoted rows of the tables under every heading of `document` (a path
// below the source tree) whose name begins with `section`, or of every
// heading when `section` is empty.
std::vector<QuotedRow> quoted_rows(const std::string& document, std::string_view section) {
  const auto bytes = read_whole_file(std::string(TAVIK_SOURCE_DIR) + "/" + document);
  EXPECT_TRUE(bytes.has_value()) << document << ": " << (bytes ? "" : bytes.error());
  if (!bytes) return {};
  const std::string text(bytes->begin(), bytes->end());
  std::vector<QuotedRow> rows;
  std::string heading;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (line.starts_with("#")) {
      heading = line;
      continue;
    }
    if (!line.starts_with("| ") || !heading.starts_with(section)) continue;
    auto quotes = code_spans(first_cell(line));
    if (!quotes.empty()) rows.push_back({document, heading, std::move(quotes)});
  }
  return rows;
}

std::vector<QuotedRow> all_quoted_rows() {
  std::vector<QuotedRow> rows = quoted_rows("README.md", "## Troubleshooting");
  std::vector<QuotedRow> guide = quoted_rows("docs/troubleshooting.md", "");
  rows.insert(rows.end(), guide.begin(), guide.end());
  return rows;
}

std::string describe(const QuotedRow& row) {
  std::string text = row.document + " under \"" + row.heading + "\":";
  for (const std::string& quote : row.quotes) text += " [" + quote + "]";
  return text;
}

bool prints_row(const std::string& output, const QuotedRow& row) {
  return std::ranges::all_of(row.quotes,
                             [&](const std::string& quote) { return output.find(quote) != std::string::npos; });
}

// A machine of the sample's identity under another version, with the given
// structures.
Firmware machine(std::uint8_t major, std::uint8_t minor, const std::vector<Structure>& structures) {
  return firmware(major, minor, table(structures));
}

Structure placeholder_system() { return system_info("Default string", SAMPLE_UUID); }

// A table whose last structure's strings never end: the table stops inside
// it.
Firmware table_ending_inside_a_structure() {
  Bytes bytes = table({baseboard_info("BOARD-1"), system_info("SYSTEM-1", SAMPLE_UUID)});
  const Bytes cut = other_structure(0x80, 0x40, Bytes(4, 0)).with_string_set(Bytes{'x'}).bytes();
  bytes.insert(bytes.end(), cut.begin(), cut.end());
  return firmware(2, 8, bytes);
}

// An enclosure (handle 3) whose Serial Number names string 5 of three.
Structure enclosure_with_bad_serial_number() { return chassis_info("CHASSIS-1").set(0x07, 5); }

struct MessageRun {
  const char* situation;
  Sandbox sandbox;
  std::vector<std::string> argv;
  bool needs_user_switch = false;
};

std::vector<MessageRun> message_runs() {
  const Firmware sample = sample_firmware();
  const Bytes sample_table = sample.table;
  const auto table_length = static_cast<std::uint16_t>(sample_table.size());
  const Structure board = baseboard_info("BOARD-1");
  const Structure system = system_info("SYSTEM-1", SAMPLE_UUID);
  const Structure chassis = chassis_info("CHASSIS-1");
  return {
      {"tables readable by root only, run as nobody",
       Sandbox().with_firmware(sample).unreadable(TableFile::EntryPoint).unreadable(TableFile::Table).as_user(
           NOBODY_UID, NOBODY_GID),
       tool({"-r"}), true},
      {"no tables", Sandbox(), tool({"-r"})},
      {"a FIFO at the table's path", Sandbox().with_firmware(sample).fifo_at(TableFile::Table), tool({"-r"})},
      {"a 17 MiB table", Sandbox().with_firmware(sample).sparse_file_at(TableFile::Table, off_t{17} << 20),
       tool({"-r"})},
      {"no anchor", Sandbox().with_entry_point(Bytes(31, 0)).with_table(sample_table), tool({"-r"})},
      {"version 1.0", Sandbox().with_entry_point(entry_point_32(1, 0, table_length)).with_table(sample_table),
       tool({"-r"})},
      {"entry point length 30",
       Sandbox().with_entry_point(entry_point_32(2, 8, table_length, 30)).with_table(sample_table), tool({"-r"})},
      {"bad checksum",
       Sandbox().with_entry_point(entry_point_32(2, 8, table_length, 31, 5)).with_table(sample_table), tool({"-r"})},
      {"2.7 chassis too short for its SKU",
       Sandbox().with_firmware(machine(2, 7, {board, system, chassis_without_sku("CHASSIS-1"), end_of_table()})),
       tool({})},
      {"2.7 chassis too short for its SKU, before the base board",
       Sandbox().with_firmware(machine(2, 7, {chassis_without_sku("CHASSIS-1"), system, board, end_of_table()})),
       tool({})},
      {"enclosure string number naming no string, before the base board",
       Sandbox().with_firmware(machine(2, 8, {enclosure_with_bad_serial_number(), system, board, end_of_table()})),
       tool({})},
      {"enclosure string number naming no string",
       Sandbox().with_firmware(machine(2, 8, {board, system, enclosure_with_bad_serial_number(), end_of_table()})),
       tool({})},
      {"table ending inside a structure", Sandbox().with_firmware(table_ending_inside_a_structure()), tool({})},
      {"no base board", Sandbox().with_firmware(machine(2, 8, {system, chassis, end_of_table()})), tool({})},
      {"no system", Sandbox().with_firmware(machine(2, 8, {board, chassis, end_of_table()})), tool({})},
      {"no chassis", Sandbox().with_firmware(machine(2, 8, {board, system, end_of_table()})), tool({})},
      {"report without base board", Sandbox().with_firmware(machine(2, 8, {system, chassis, end_of_table()})),
       tool({"-r"})},
      {"SMBIOS 2.0", Sandbox().with_firmware(machine(2, 0, {board, system, chassis, end_of_table()})),
       tool({"-r"})},
      {"two system structures",
       Sandbox().with_firmware(
           machine(2, 8, {board, system, system_info("SYSTEM-1", SAMPLE_UUID, 4), chassis, end_of_table()})),
       tool({"-r"})},
      {"all-zero UUID",
       Sandbox().with_firmware(machine(2, 8, {board, system_info("SYSTEM-1", Uuid{}), chassis, end_of_table()})),
       tool({"-r"})},
      {"three Default string serials",
       Sandbox().with_firmware(machine(3, 2,
                                       {baseboard_info("Default string"), placeholder_system(),
                                        chassis_info("Default string"), end_of_table()})),
       tool({"-r"})},
      {"standard output on a full disk", Sandbox().with_firmware(sample).with_stdout(Stream::Full), tool({"-r"})},
      {"-h", Sandbox(), tool({"-h"})},
      {"an option after --help", Sandbox(), tool({"--help", "-v"})},
  };
}

class DocumentedMessages : public SandboxTest {};

TEST_F(DocumentedMessages, EveryQuotedRowIsPrintedByARunAndEveryRunIsDocumented) {
  std::vector<QuotedRow> rows;
  for (QuotedRow& row : all_quoted_rows()) {
    if (row.heading != SOURCE_CHECKED_HEADING) rows.push_back(std::move(row));
  }
  ASSERT_FALSE(rows.empty()) << "no quoted rows found in the troubleshooting tables";

  std::vector<bool> row_printed(rows.size(), false);
  std::vector<std::string> not_run;
  for (const MessageRun& message_run : message_runs()) {
    SCOPED_TRACE(message_run.situation);
    if (message_run.needs_user_switch && user_switch_unavailable_reason()) {
      not_run.push_back(std::string(message_run.situation) + ": " + *user_switch_unavailable_reason());
      continue;
    }
    const RunResult run = message_run.sandbox.run(message_run.argv);
    ASSERT_EQ(run.problem, "") << run;
    const std::string output = run.out + run.err;
    bool documented = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (prints_row(output, rows[i])) row_printed[i] = documented = true;
    }
    EXPECT_TRUE(documented) << "no troubleshooting row quotes what this run prints:\n" << run;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A row only the skipped run prints cannot be judged here.
    if (!row_printed[i] && not_run.empty()) ADD_FAILURE() << "no run prints " << describe(rows[i]);
  }
  if (!not_run.empty()) GTEST_SKIP() << "not run: " << not_run.front();
}

TEST_F(DocumentedMessages, MessagesNoTableCausesAreTheSourcesOwn) {
  std::string source;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TAVIK_SOURCE_DIR) + "/src")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    const auto bytes = read_whole_file(entry.path().string());
    if (bytes) source.append(bytes->begin(), bytes->end());
  }
  ASSERT_FALSE(source.empty());
  std::size_t checked = 0;
  for (const QuotedRow& row : all_quoted_rows()) {
    if (row.heading != SOURCE_CHECKED_HEADING) continue;
    ++checked;
    for (const std::string& quote : row.quotes) {
      // The final error report puts "Error: " before a failure's message,
      // the fault exit "tavik-serial: " before its diagnostic; either may
      // stand in the source with the message or without.
      std::string message = quote.starts_with("Error: ") ? quote.substr(7) : quote;
      bool found = source.find("\"" + message) != std::string::npos;
      if (!found && message.starts_with("tavik-serial: ")) {
        found = source.find("\"" + message.substr(14)) != std::string::npos;
      }
      EXPECT_TRUE(found) << "not in the source: " << describe(row);
    }
  }
  EXPECT_GT(checked, 0u) << "no table under \"" << SOURCE_CHECKED_HEADING << "\"";
}

}  // namespace
}  // namespace tavik::fixtures

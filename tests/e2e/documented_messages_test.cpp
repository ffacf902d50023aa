// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The troubleshooting tables of the README and of docs/troubleshooting.md
// quote the tool's messages. Here the quotes are read from the documents
// themselves and held against real runs of the binary, so the two cannot
// drift apart: every quoted row must be printed by one of the runs below,
// and every run must print a documented row.

#include <algorithm>
#include <iterator>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "sandbox_fixture.h"
#include "text_lines.h"

namespace tavik::fixtures {
namespace {

// A quoted message, and how much of a line of output it is. A quote is a
// whole line unless the words after it say that the line goes on: "and a
// number" (the line ends in one), "and" anything else (the line goes on
// with what the words describe), or "..." before the next quote (the two
// are the beginning and the end of one line).
struct Quote {
  enum class Rest { None, Number, Described, NextQuote };
  std::string text;
  Rest rest = Rest::None;
  // The line began with the previous quote ("...").
  bool continues_previous = false;
};

// One row of a troubleshooting table: the code spans of its first cell,
// which one and the same run prints.
struct QuotedRow {
  std::string document;
  std::string heading;
  std::vector<Quote> quotes;
};

// The rows of this heading's table are messages no firmware table can
// cause; they are held against the tool's source instead of a run.
constexpr std::string_view SOURCE_CHECKED_HEADING = "## Messages that no table can cause";

// The code spans of a Markdown text, as CommonMark reads them: a run of n
// backticks opens a span that the next run of exactly n closes, and one
// space is stripped from each end of a span that both begins and ends with
// one (so ``a `b` c`` quotes backticks).
struct CodeSpan {
  std::string text;
  // Where the span ends in the text, its closing backticks included.
  std::size_t end = 0;
};

std::vector<CodeSpan> code_spans(std::string_view text) {
  std::vector<CodeSpan> spans;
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
    at = close + run;
    spans.push_back({span, at});
  }
  return spans;
}

// The quotes of a first cell, each with what the words after it say of the
// rest of its line.
std::vector<Quote> quotes_of(std::string_view cell) {
  const std::vector<CodeSpan> spans = code_spans(cell);
  std::vector<Quote> quotes;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    Quote quote{spans[i].text};
    quote.continues_previous = i > 0 && quotes.back().rest == Quote::Rest::NextQuote;
    const std::size_t next = cell.find('`', spans[i].end);
    std::string_view words = cell.substr(spans[i].end, next == std::string_view::npos ? next : next - spans[i].end);
    words.remove_prefix(std::min(words.find_first_not_of(' '), words.size()));
    if (words.starts_with("...") && next != std::string_view::npos) {
      quote.rest = Quote::Rest::NextQuote;
    } else if (words.starts_with("and a number")) {
      quote.rest = Quote::Rest::Number;
    } else if (words.starts_with("and ") && next == std::string_view::npos) {
      quote.rest = Quote::Rest::Described;
    }
    quotes.push_back(std::move(quote));
  }
  return quotes;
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
  for (const std::string& line : lines_of(text)) {
    if (line.starts_with("#")) {
      heading = line;
      continue;
    }
    if (!line.starts_with("| ") || !heading.starts_with(section)) continue;
    auto quotes = quotes_of(first_cell(line));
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
  for (const Quote& quote : row.quotes) text += " [" + quote.text + "]";
  return text;
}

// The lines of a run's output, each without the indentation that sets off
// a cause under its message.
std::vector<std::string> output_lines(const std::string& output) {
  std::vector<std::string> lines = lines_of(output);
  for (std::string& line : lines) line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
  return lines;
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `line` is the whole message that `quotes[i]` (and, for "...",
// the quote after it) stands for.
bool is_whole_message(const std::string& line, const std::vector<Quote>& quotes, std::size_t i) {
  const Quote& quote = quotes[i];
  if (!line.starts_with(quote.text)) return false;
  const std::string_view rest = std::string_view(line).substr(quote.text.size());
  switch (quote.rest) {
    case Quote::Rest::None: return rest.empty();
    case Quote::Rest::Number: return rest.starts_with(' ') && all_digits(rest.substr(1));
    case Quote::Rest::Described: return !rest.empty();
    case Quote::Rest::NextQuote:
      return rest.size() > quotes[i + 1].text.size() && rest.ends_with(quotes[i + 1].text);
  }
  return false;
}

bool prints_row(const std::vector<std::string>& lines, const QuotedRow& row) {
  for (std::size_t i = 0; i < row.quotes.size(); ++i) {
    if (row.quotes[i].continues_previous) continue;
    if (std::ranges::none_of(lines, [&](const std::string& line) { return is_whole_message(line, row.quotes, i); })) {
      return false;
    }
  }
  return true;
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
      {"report with a 2.7 chassis too short for its SKU",
       Sandbox().with_firmware(machine(2, 7, {board, system, chassis_without_sku("CHASSIS-1"), end_of_table()})),
       tool({"-r"})},
      {"report with an enclosure string number naming no string",
       Sandbox().with_firmware(machine(2, 8, {board, system, enclosure_with_bad_serial_number(), end_of_table()})),
       tool({"-r"})},
      {"verbose report", Sandbox().with_firmware(sample), tool({"-v", "-r"})},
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

// Whether the source holds `quote` as the whole of a string literal, or as
// its beginning or end where the quote's line goes on. The final error
// report puts "Error: " before a failure's message, the fault exit
// "tavik-serial: " before its diagnostic; either may stand in the source
// with the message or without.
bool source_prints(const std::string& source, const Quote& quote) {
  for (const std::string_view prefix : {"", "Error: ", "tavik-serial: "}) {
    if (!quote.text.starts_with(prefix)) continue;
    const std::string message = quote.text.substr(prefix.size());
    if (quote.continues_previous) {
      if (source.find(message + "\"") != std::string::npos) return true;
    } else if (quote.rest != Quote::Rest::None) {
      if (source.find("\"" + message) != std::string::npos) return true;
    } else if (source.find("\"" + message + "\"") != std::string::npos ||
               source.find("\"" + message + "\\n\"") != std::string::npos) {
      return true;
    }
  }
  return false;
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
    std::vector<std::string> lines = output_lines(run.out);
    std::ranges::copy(output_lines(run.err), std::back_inserter(lines));
    bool documented = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (prints_row(lines, rows[i])) row_printed[i] = documented = true;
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
    for (const Quote& quote : row.quotes) {
      EXPECT_TRUE(source_prints(source, quote)) << "not in the source as a whole message: " << describe(row);
    }
  }
  EXPECT_GT(checked, 0u) << "no table under \"" << SOURCE_CHECKED_HEADING << "\"";
}

}  // namespace
}  // namespace tavik::fixtures

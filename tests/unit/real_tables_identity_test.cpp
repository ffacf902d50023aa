// The serial number and UUID of every real machine in the dumps folder, as
// the folder's INDEX.md records them. The expected digest is also computed
// here, straight from the INDEX's identity strings, so a disagreement shows
// whether the strings or the digest went wrong.

#include <nettle/md5.h>
#include <nettle/version.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "identity/hardware_identity.h"
#include "identity/hex_text.h"
#include "identity/machine_serial.h"
#include "identity/system_uuid.h"
#include "smbios/entry_point.h"

namespace tavik {
namespace {

namespace fs = std::filesystem;

const fs::path DUMPS_DIR = TAVIK_SMBIOS_DUMPS_DIR;
constexpr std::string_view RESULTS_HEADING = "## What the tool's rules give for each table";
constexpr std::string_view ERROR_PREFIX = "Error: ";

// One row of the INDEX's results table.
struct IndexRow {
  std::string serial_mode;  // 32 digits, or "Error: " and the message
  std::optional<std::vector<std::string>> identity_strings;  // none when "—"
  std::string uuid_mode;    // 32 digits, or the failure
};

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> as_bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Splits a table row at the "|" that are not escaped with a backslash.
std::vector<std::string_view> cells_of(std::string_view row) {
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '\\') {
      ++i;
    } else if (row[i] == '|') {
      cells.push_back(trimmed(row.substr(start, i - start)));
      start = i + 1;
    }
  }
  // Drop what stands before the leading "|" and after the trailing one.
  if (!cells.empty()) cells.erase(cells.begin());
  return cells;
}

int hex_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// Reads the quoted strings of an "Identity strings" cell, undoing the
// INDEX's escapes: \xNN for a byte, \| \\ \" for those characters.
std::optional<std::vector<std::string>> unquoted_strings(std::string_view cell) {
  std::vector<std::string> strings;
  std::size_t i = 0;
  while ((i = cell.find('"', i)) != std::string_view::npos) {
    std::string value;
    for (++i;; ++i) {
      if (i >= cell.size()) return std::nullopt;
      if (cell[i] == '"') break;
      if (cell[i] != '\\') {
        value += cell[i];
        continue;
      }
      if (++i >= cell.size()) return std::nullopt;
      if (cell[i] == 'x') {
        if (i + 2 >= cell.size() || hex_value(cell[i + 1]) < 0 || hex_value(cell[i + 2]) < 0) return std::nullopt;
        value += static_cast<char>(hex_value(cell[i + 1]) * 16 + hex_value(cell[i + 2]));
        i += 2;
      } else {
        value += cell[i];
      }
    }
    strings.push_back(std::move(value));
    ++i;
  }
  return strings;
}

// The rows of the results table, by case name.
std::map<std::string, IndexRow> read_results_table(const std::string& index) {
  std::map<std::string, IndexRow> rows;
  std::size_t at = index.find(RESULTS_HEADING);
  if (at == std::string::npos) return rows;
  bool in_table = false;
  while (at < index.size()) {
    const std::size_t end = std::min(index.find('\n', at), index.size());
    const std::string_view line(index.data() + at, end - at);
    at = end + 1;
    if (!line.starts_with("|")) {
      if (in_table) break;
      continue;
    }
    in_table = true;
    const auto cells = cells_of(line);
    if (cells.size() < 5 || cells[0] == "Case" || cells[0].starts_with("---")) continue;
    IndexRow row{std::string(cells[1]), std::nullopt, std::string(cells[4])};
    if (cells[2] != "—") row.identity_strings = unquoted_strings(cells[2]).value_or(std::vector<std::string>{});
    rows.emplace(std::string(cells[0]), std::move(row));
  }
  return rows;
}

// MD5 computed here with nettle directly, not through the code under test.
std::string md5_text(const std::string& bytes) {
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[MD5_DIGEST_SIZE];
#if NETTLE_VERSION_MAJOR >= 4
  md5_digest(&context, digest);
#else
  md5_digest(&context, sizeof digest, digest);
#endif
  return hex_text(digest);
}

struct RealCase {
  std::string name;
  SmbiosEntryPoint entry_point;
  std::vector<std::uint8_t> table;
  IndexRow expected;
};

class RealTables : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(DUMPS_DIR)) GTEST_SKIP() << "no SMBIOS dumps at " << DUMPS_DIR;
    const auto index = read_file(DUMPS_DIR / "INDEX.md");
    ASSERT_TRUE(index) << "cannot read " << DUMPS_DIR / "INDEX.md";
    auto rows = read_results_table(*index);
    ASSERT_FALSE(rows.empty()) << "no results table in INDEX.md";

    for (const auto& entry : fs::directory_iterator(DUMPS_DIR)) {
      if (!entry.is_directory()) continue;
      const std::string name = entry.path().filename();
      const auto row = rows.find(name);
      ASSERT_NE(row, rows.end()) << name << " has no row in the INDEX's results table";
      const auto entry_point_file = read_file(entry.path() / "smbios_entry_point");
      const auto table_file = read_file(entry.path() / "DMI");
      ASSERT_TRUE(entry_point_file && table_file) << name << ": cannot read its two files";
      auto entry_point = locate_entry_point(as_bytes(*entry_point_file));
      ASSERT_TRUE(entry_point) << name << ": " << entry_point.error().text();
      cases_.push_back(RealCase{name, std::move(*entry_point), as_bytes(*table_file), std::move(row->second)});
      rows.erase(row);
    }
    for (const auto& [name, row] : rows) ADD_FAILURE() << name << " is in the INDEX but not in " << DUMPS_DIR;
  }

  std::vector<RealCase> cases_;
};

TEST_F(RealTables, SerialModeGivesTheIndexResult) {
  for (const auto& c : cases_) {
    const auto identity = extract_hardware_identity(c.entry_point, c.table);
    const std::string result = identity ? compute_machine_serial(*identity).to_text()
                                        : std::string(ERROR_PREFIX) + identity.error().message();
    EXPECT_EQ(result, c.expected.serial_mode) << c.name;
  }
}

TEST_F(RealTables, IdentityStringsAndTheirDigestMatchTheIndex) {
  for (const auto& c : cases_) {
    if (!c.expected.identity_strings) continue;
    const auto& strings = *c.expected.identity_strings;
    ASSERT_EQ(strings.size(), 3u) << c.name << ": identity strings cell does not hold three quoted strings";
    EXPECT_EQ(md5_text(strings[0] + strings[1] + strings[2]), c.expected.serial_mode) << c.name;

    const auto identity = extract_hardware_identity(c.entry_point, c.table);
    ASSERT_TRUE(identity) << c.name << ": " << identity.error().message();
    EXPECT_EQ(*identity, (HardwareIdentity{strings[0], strings[1], strings[2]})) << c.name;
  }
}

TEST_F(RealTables, UuidModeGivesTheIndexResult) {
  for (const auto& c : cases_) {
    const auto uuid = take_system_uuid(c.entry_point, c.table);
    std::string expected = c.expected.uuid_mode;
    if (expected.starts_with(ERROR_PREFIX)) expected.erase(0, ERROR_PREFIX.size());
    EXPECT_EQ(uuid ? uuid->to_text() : uuid.error().message(), expected) << c.name;
  }
}

}  // namespace
}  // namespace tavik

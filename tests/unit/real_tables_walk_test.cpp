// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// Walks the tables of every real machine in the dumps folder and compares
// what the walk decodes with what the folder's INDEX.md says the tool's
// rules give: the walk's end or the error it stops at, the three Serial
// Number strings, and the System UUIDs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dumps_index.h"
#include "smbios/entry_point.h"
#include "smbios/structure_walk.h"
#include "smbios_dumps.h"
#include "test_hex.h"

namespace tavik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::hex;

// What one walk over a table gives, read the two ways the tool reads it.
struct WalkOutcome {
  // The identity: the last Serial Number of base board, system and chassis
  // before the first structure error, and that error.
  std::array<std::optional<std::string>, 3> serials;
  std::optional<std::string> first_error;
  // The UUID collection: every System UUID, asking on past every error.
  std::vector<std::string> uuids;
  bool ended = false;
};

constexpr std::size_t BASEBOARD = 0, SYSTEM = 1, CHASSIS = 2;

std::optional<std::size_t> identity_slot(StructureKind kind) {
  switch (kind) {
    case StructureKind::BaseBoard:
      return BASEBOARD;
    case StructureKind::System:
      return SYSTEM;
    case StructureKind::Enclosure:
      return CHASSIS;
    case StructureKind::OtherKind:
      break;
  }
  return std::nullopt;
}

WalkOutcome walk_table(const SmbiosEntryPoint& entry_point, const Bytes& table) {
  WalkOutcome outcome;
  StructureWalk walk = walk_structures(entry_point, table);
  // Every step but an error's last one moves past at least a header and a
  // zero pair, so a walk that has not ended by then never will.
  for (std::size_t call = 0; call <= table.size(); ++call) {
    const WalkStep step = next_structure(walk);
    if (std::holds_alternative<EndOfTable>(step)) {
      outcome.ended = true;
      break;
    }
    if (const auto* error = std::get_if<StructureError>(&step)) {
      if (!outcome.first_error) outcome.first_error = error->text();
      continue;
    }
    const auto& structure = std::get<SmbiosStructure>(step);
    if (structure.uuid) outcome.uuids.push_back(hex(*structure.uuid));
    const auto slot = identity_slot(structure.kind);
    if (slot && !outcome.first_error) {
      outcome.serials[*slot] = std::string(structure.serial_number.begin(), structure.serial_number.end());
    }
  }
  return outcome;
}

std::string serial_mode_failure(const WalkOutcome& outcome) {
  if (!outcome.serials[BASEBOARD]) return "Error: DMI: missing base board";
  if (!outcome.serials[SYSTEM]) return "Error: DMI: missing system";
  if (!outcome.serials[CHASSIS]) return "Error: DMI: missing chassis/enclosure";
  return "no failure";
}

std::string uuid_mode(const WalkOutcome& outcome) {
  if (outcome.uuids.empty()) return "DMI contains no system-uuid";
  if (outcome.uuids.size() > 1) return "DMI contains multiple system-uuid's";
  return outcome.uuids.front();
}

void expect_as_indexed(const WalkOutcome& outcome, const fixtures::IndexResults& expected) {
  EXPECT_TRUE(outcome.ended) << "the walk did not end";
  EXPECT_EQ(outcome.first_error, expected.walk_stopped_by);
  if (expected.identity_strings) {
    const auto& strings = *expected.identity_strings;
    EXPECT_EQ(outcome.serials, (std::array<std::optional<std::string>, 3>{strings[0], strings[1], strings[2]}));
  } else {
    EXPECT_EQ(serial_mode_failure(outcome), expected.serial_mode);
  }
  EXPECT_EQ(uuid_mode(outcome), expected.uuid_mode);
}

TEST(RealTablesWalk, EveryCaseWalksAsTheIndexSays) {
  if (const auto& reason = fixtures::dumps_unavailable_reason()) GTEST_SKIP() << *reason << ": nothing to compare";
  auto index = fixtures::read_index_results(fixtures::smbios_dumps_dir() + "/INDEX.md");
  ASSERT_TRUE(index) << index.error();

  for (const std::string& name : fixtures::dump_case_names()) {
    SCOPED_TRACE(name);
    const auto row = index->find(name);
    if (row == index->end()) {
      ADD_FAILURE() << "no row in the INDEX";
      continue;
    }
    const auto firmware = fixtures::load_dump(name);
    if (!firmware) {
      ADD_FAILURE() << firmware.error();
      continue;
    }
    const auto entry_point = locate_entry_point(firmware->entry_point);
    if (!entry_point) {
      ADD_FAILURE() << entry_point.error().text();
      continue;
    }
    expect_as_indexed(walk_table(*entry_point, firmware->table), row->second);
    index->erase(row);
  }
  for (const auto& [name, row] : *index) ADD_FAILURE() << name << " is in the INDEX but has no folder";
}

TEST(DumpsIndex, UndoesItsEscapes) {
  EXPECT_EQ(fixtures::unescape_index_text(R"(a\|b\\c\"d\x41\xfF )"), std::string("a|b\\c\"dA\xFF "));
  EXPECT_FALSE(fixtures::unescape_index_text(R"(\x4)"));
  EXPECT_FALSE(fixtures::unescape_index_text(R"(\xZZ)"));
  EXPECT_FALSE(fixtures::unescape_index_text("\\"));
}

}  // namespace
}  // namespace tavik

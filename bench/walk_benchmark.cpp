// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// Times the structure walk on synthetic tables from 4 KiB to 16 MiB and on
// the real tables, next to memchr passes over the same bytes, then checks the
// walk's targets (see walk_checks.h).

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <map>
#include <ostream>
#include <span>
#include <variant>

#include "identity/hardware_identity.h"
#include "real_tables.h"
#include "smbios_dumps.h"
#include "smbios/entry_point.h"
#include "smbios/structure_walk.h"
#include "typical_table.h"
#include "walk_checks.h"

namespace tavik::bench {
namespace {

using Bytes = std::span<const std::uint8_t>;

struct Firmware {
  SmbiosEntryPoint entry_point;
  std::vector<std::uint8_t> table;
};

// Built once per size: a 16 MiB table takes longer to build than to walk.
const Firmware* typical(std::size_t minimum_bytes) {
  static std::map<std::size_t, std::optional<Firmware>> built;
  auto [slot, inserted] = built.try_emplace(minimum_bytes);
  if (inserted) {
    fixtures::Firmware firmware = typical_firmware(minimum_bytes);
    if (auto entry_point = locate_entry_point(firmware.entry_point)) {
      slot->second = Firmware{std::move(*entry_point), std::move(firmware.table)};
    }
  }
  return slot->second ? &*slot->second : nullptr;
}

const std::vector<RealTable>& real_tables() {
  static const std::vector<RealTable> tables = load_real_tables();
  return tables;
}

// The byte value that occurs least often, so that a memchr pass for it runs
// through the bytes in as few calls as the data allows (one, when a value is
// absent).
std::uint8_t rarest_byte(Bytes bytes) {
  std::array<std::size_t, 256> counts{};
  for (std::uint8_t b : bytes) ++counts[b];
  std::size_t rarest = 0;
  for (std::size_t v = 1; v < counts.size(); ++v) {
    if (counts[v] < counts[rarest]) rarest = v;
  }
  return static_cast<std::uint8_t>(rarest);
}

// One pass over every byte with memchr for the table's rarest value (a
// single call when that value is absent): the cost of streaming through the
// table and stopping almost nowhere.
std::size_t memchr_pass(Bytes bytes, std::uint8_t value) {
  std::size_t hits = 0;
  const std::uint8_t* at = bytes.data();
  const std::uint8_t* const end = at + bytes.size();
  while (at < end) {
    const void* hit = std::memchr(at, value, static_cast<std::size_t>(end - at));
    if (hit == nullptr) break;
    ++hits;
    at = static_cast<const std::uint8_t*>(hit) + 1;
  }
  return hits;
}

// One pass over every byte with memchr that stops at each zero byte, as a
// scanner that finds the end of every string set must: the work a walk
// cannot avoid, whatever else it does.
std::size_t zero_bytes_pass(Bytes bytes) {
  std::size_t zeros = 0;
  const std::uint8_t* at = bytes.data();
  const std::uint8_t* const end = at + bytes.size();
  while (at < end) {
    const void* zero = std::memchr(at, 0, static_cast<std::size_t>(end - at));
    if (zero == nullptr) break;
    ++zeros;
    at = static_cast<const std::uint8_t*>(zero) + 1;
  }
  return zeros;
}

// Every step of a walk to its end, without the identity's bookkeeping.
std::size_t walk_to_end(const SmbiosEntryPoint& entry_point, Bytes table) {
  std::size_t structures = 0;
  StructureWalk walk = walk_structures(entry_point, table);
  for (;;) {
    const WalkStep step = next_structure(walk);
    if (!std::holds_alternative<SmbiosStructure>(step)) break;
    ++structures;
  }
  return structures;
}

// What one iteration covers: the table bytes, and the structures in them
// (which the walk's cost follows more closely than the bytes).
void count_work(benchmark::State& state, std::size_t bytes, std::size_t structures) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["structures"] = static_cast<double>(structures);
}

void count_work(benchmark::State& state, const Firmware& firmware) {
  count_work(state, firmware.table.size(), walk_to_end(firmware.entry_point, firmware.table));
}

void count_work(benchmark::State& state, const std::vector<RealTable>& tables) {
  std::size_t bytes = 0;
  std::size_t structures = 0;
  for (const RealTable& t : tables) {
    bytes += t.table.size();
    structures += walk_to_end(t.entry_point, t.table);
  }
  count_work(state, bytes, structures);
}

const Firmware* typical_or_skip(benchmark::State& state) {
  const Firmware* firmware = typical(static_cast<std::size_t>(state.range(0)));
  if (firmware == nullptr) state.SkipWithError("the synthetic entry point was not located");
  return firmware;
}

const std::vector<RealTable>* real_tables_or_skip(benchmark::State& state) {
  if (real_tables().empty()) {
    static const std::string reason =
        "no real tables: " + fixtures::smbios_dumps_dir() + " is absent or none of its entry points was located";
    state.SkipWithError(reason.c_str());
    return nullptr;
  }
  return &real_tables();
}

void identity_walk_typical(benchmark::State& state) {
  const Firmware* firmware = typical_or_skip(state);
  if (firmware == nullptr) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(extract_hardware_identity(firmware->entry_point, firmware->table));
  }
  count_work(state, *firmware);
}

void structure_walk_typical(benchmark::State& state) {
  const Firmware* firmware = typical_or_skip(state);
  if (firmware == nullptr) return;
  for (auto _ : state) benchmark::DoNotOptimize(walk_to_end(firmware->entry_point, firmware->table));
  count_work(state, *firmware);
}

void memchr_pass_typical(benchmark::State& state) {
  const Firmware* firmware = typical_or_skip(state);
  if (firmware == nullptr) return;
  const std::uint8_t value = rarest_byte(firmware->table);
  for (auto _ : state) benchmark::DoNotOptimize(memchr_pass(firmware->table, value));
  count_work(state, *firmware);
}

void memchr_zeros_typical(benchmark::State& state) {
  const Firmware* firmware = typical_or_skip(state);
  if (firmware == nullptr) return;
  for (auto _ : state) benchmark::DoNotOptimize(zero_bytes_pass(firmware->table));
  count_work(state, *firmware);
}

void identity_walk_real_tables(benchmark::State& state) {
  const auto* tables = real_tables_or_skip(state);
  if (tables == nullptr) return;
  for (auto _ : state) {
    for (const RealTable& t : *tables) benchmark::DoNotOptimize(extract_hardware_identity(t.entry_point, t.table));
  }
  count_work(state, *tables);
}

void structure_walk_real_tables(benchmark::State& state) {
  const auto* tables = real_tables_or_skip(state);
  if (tables == nullptr) return;
  for (auto _ : state) {
    for (const RealTable& t : *tables) benchmark::DoNotOptimize(walk_to_end(t.entry_point, t.table));
  }
  count_work(state, *tables);
}

void memchr_pass_real_tables(benchmark::State& state) {
  const auto* tables = real_tables_or_skip(state);
  if (tables == nullptr) return;
  std::vector<std::uint8_t> values;
  for (const RealTable& t : *tables) values.push_back(rarest_byte(t.table));
  for (auto _ : state) {
    for (std::size_t i = 0; i < tables->size(); ++i) {
      benchmark::DoNotOptimize(memchr_pass((*tables)[i].table, values[i]));
    }
  }
  count_work(state, *tables);
}

void memchr_zeros_real_tables(benchmark::State& state) {
  const auto* tables = real_tables_or_skip(state);
  if (tables == nullptr) return;
  for (auto _ : state) {
    for (const RealTable& t : *tables) benchmark::DoNotOptimize(zero_bytes_pass(t.table));
  }
  count_work(state, *tables);
}

// 4 KiB, 16 KiB, ... 16 MiB.
void typical_sizes(benchmark::internal::Benchmark* b) { b->RangeMultiplier(4)->Range(4 << 10, 16 << 20); }

BENCHMARK(identity_walk_typical)->Apply(typical_sizes);
BENCHMARK(structure_walk_typical)->Apply(typical_sizes);
BENCHMARK(memchr_pass_typical)->Apply(typical_sizes);
BENCHMARK(memchr_zeros_typical)->Apply(typical_sizes);
BENCHMARK(identity_walk_real_tables);
BENCHMARK(structure_walk_real_tables);
BENCHMARK(memchr_pass_real_tables);
BENCHMARK(memchr_zeros_real_tables);

}  // namespace
}  // namespace tavik::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tavik::bench::TimingCollector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  // The reporter writes through its own buffered stream; the checks follow it.
  collector.GetOutputStream().flush();
  tavik::bench::print_walk_checks(collector.timings());
  benchmark::Shutdown();
  return 0;
}

// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "walk_checks.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace tavik::bench {
namespace {

// The walk's targets: as the table grows from 64 KiB to 16 MiB its cost per
// byte may rise by half at most (no step that grows with the table), and a
// whole identity walk costs at most four memchr passes over the same bytes
// that stop at every zero byte (the table is read a small, fixed number of
// times). The baseline stops at the zeros because a walk must find the end
// of every string set, and each end is a zero byte; a memchr pass that
// stops nowhere is shown beside it, unjudged.
constexpr double FLATNESS_LIMIT = 1.5;
constexpr double MEMCHR_LIMIT = 4.0;
constexpr const char* SMALL_TABLE = "identity_walk_typical/65536";
constexpr const char* LARGE_TABLE = "identity_walk_typical/16777216";
constexpr const char* TYPICAL_SIZES[] = {"4096", "16384", "65536", "262144", "1048576", "4194304", "16777216"};

std::optional<Timing> find(const std::map<std::string, Timing>& timings, const std::string& name) {
  const auto found = timings.find(name);
  if (found == timings.end() || found->second.bytes <= 0 || found->second.seconds <= 0) return std::nullopt;
  return found->second;
}

double seconds_per_byte(const Timing& timing) { return timing.seconds / timing.bytes; }

void print_figure(const char* name, std::optional<double> figure) {
  if (figure) std::printf("check\t%s\t%.2fx\t-\t(figure)\n", name, *figure);
}

void print_check(const char* name, std::optional<double> figure, double limit) {
  if (!figure) {
    std::printf("check\t%s\t-\t<= %.2fx\tnot measured\n", name, limit);
    return;
  }
  std::printf("check\t%s\t%.2fx\t<= %.2fx\t%s\n", name, *figure, limit, *figure <= limit ? "holds" : "FAILS");
}

std::optional<double> flatness(const std::map<std::string, Timing>& timings) {
  const auto small = find(timings, SMALL_TABLE);
  const auto large = find(timings, LARGE_TABLE);
  if (!small || !large) return std::nullopt;
  return seconds_per_byte(*large) / seconds_per_byte(*small);
}

// `baseline` names the memchr benchmark: "memchr_zeros" or "memchr_pass".
std::optional<double> walk_over_memchr(const std::map<std::string, Timing>& timings, const std::string& baseline,
                                       const std::string& suffix) {
  const auto walk = find(timings, "identity_walk_" + suffix);
  const auto scan = find(timings, baseline + "_" + suffix);
  if (!walk || !scan) return std::nullopt;
  return walk->seconds / scan->seconds;
}

// The worst size decides: a walk that is cheap on small tables but not on
// large ones (or the reverse) does not pass.
std::optional<double> worst_typical_walk_over_memchr(const std::map<std::string, Timing>& timings,
                                                     const std::string& baseline) {
  std::optional<double> worst;
  for (const char* size : TYPICAL_SIZES) {
    const auto ratio = walk_over_memchr(timings, baseline, std::string("typical/") + size);
    if (!ratio) return std::nullopt;
    worst = std::max(worst.value_or(0), *ratio);
  }
  return worst;
}

double counter(const benchmark::BenchmarkReporter::Run& run, const char* name) {
  const auto found = run.counters.find(name);
  return found == run.counters.end() ? 0 : static_cast<double>(found->second);
}

// The cost of one structure, in nanoseconds: the walk handles structures one
// at a time, so this shows what a pass over the bytes leaves to each one.
void print_cost_per_structure(const std::map<std::string, Timing>& timings, const char* label,
                              const std::string& name) {
  const auto timing = find(timings, name);
  if (!timing || timing->structures <= 0) return;
  std::printf("check\t%s\t%.1f ns\t-\t(figure)\n", label, timing->seconds / timing->structures * 1e9);
}

}  // namespace

void TimingCollector::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const bool plain = run.run_type == Run::RT_Iteration;
    if (!plain && run.aggregate_name != "median") continue;
    timings_[run.run_name.str()] = Timing{
        .seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit),
        .bytes = counter(run, "bytes"),
        .structures = counter(run, "structures"),
    };
  }
}

void print_walk_checks(const std::map<std::string, Timing>& timings) {
  print_cost_per_structure(timings, "identity walk per structure, real tables", "identity_walk_real_tables");
  print_cost_per_structure(timings, "memchr pass to every zero byte per structure, real tables",
                           "memchr_zeros_real_tables");
  print_cost_per_structure(timings, "identity walk per structure, typical 64 KiB", SMALL_TABLE);
  print_cost_per_structure(timings, "memchr pass to every zero byte per structure, typical 64 KiB",
                           "memchr_zeros_typical/65536");
  print_check("walk cost per byte, 16 MiB over 64 KiB", flatness(timings), FLATNESS_LIMIT);
  print_check("identity walk over a memchr pass to every zero byte, typical tables (worst size)",
              worst_typical_walk_over_memchr(timings, "memchr_zeros"), MEMCHR_LIMIT);
  print_check("identity walk over a memchr pass to every zero byte, real tables",
              walk_over_memchr(timings, "memchr_zeros", "real_tables"), MEMCHR_LIMIT);
  print_figure("identity walk over one memchr call through the table, typical tables (worst size)",
               worst_typical_walk_over_memchr(timings, "memchr_pass"));
  print_figure("identity walk over one memchr call through the table, real tables",
               walk_over_memchr(timings, "memchr_pass", "real_tables"));
}

}  // namespace tavik::bench

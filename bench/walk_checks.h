// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// The pass/fail judgement of a walk benchmark run: collects the timings the
// benchmarks report and checks them against the walk's performance targets.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tavik::bench {

// One benchmark's figure: CPU seconds per iteration, and the table bytes
// and structures one iteration covers (its "bytes" and "structures"
// counters).
struct Timing {
  double seconds = 0;
  double bytes = 0;
  double structures = 0;
};

// Prints like the console reporter and keeps each benchmark's timing by
// name. With repetitions the median is kept, so one disturbed repetition on
// a busy machine does not decide a check.
class TimingCollector : public benchmark::ConsoleReporter {
 public:
  // Plain text in columns: the output is read from files and logs.
  TimingCollector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  const std::map<std::string, Timing>& timings() const { return timings_; }

 private:
  std::map<std::string, Timing> timings_;
};

// Prints one line per check, tab-separated, for bench/run to collect:
//   check <name> <figure> <target> <holds|FAILS|not measured>
// A check whose benchmarks were filtered out or skipped is "not measured".
// Lines for figures shown without a target end in "(figure)".
void print_walk_checks(const std::map<std::string, Timing>& timings);

}  // namespace tavik::bench

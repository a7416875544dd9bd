// A console reporter for benchmarks named "<coder>/<case>", or "<anything>/<case>" with a
// counter per coder (a benchmark that runs them all in turn): after the usual report, a table
// with one row per case and one CPU-time column per coder, and the time of the last coder
// over the first's (above 1: the first is faster). With repetitions the medians are used, and
// the ratio of each round (the repetitions of one index, which random interleaving runs in
// one pass over the cases) gives the ratio's range: its lowest and highest round, so that a
// case close to a target shows as such.
// Coders named in `wallClock` are timed by the wall clock (their work runs in another
// process), the others by the CPU time of this one. A `floor` coder is no column of the
// table: it is the least time the work could take (say, moving its bytes through memory),
// and a second table gives the first coder's time over it, with its range. A `floorRate`
// counter (say, the memory bandwidth the floor was worked out from) is shown beside it, its
// median and its lowest and highest round.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class CoderTableReporter : public benchmark::ConsoleReporter {
 public:
  CoderTableReporter(std::vector<std::string> coders, std::string caseTitle,
                     std::vector<std::string> wallClock = {}, std::string floor = {},
                     std::string floorRate = {})
      : m_coders(std::move(coders)), m_caseTitle(std::move(caseTitle)), m_wallClock(std::move(wallClock)),
        m_floor(std::move(floor)), m_floorRate(std::move(floorRate)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.error_occurred || (r.run_type == Run::RT_Aggregate && !median)) continue;
      const std::string name = r.run_name.function_name;
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      const std::string who = name.substr(0, slash), what = name.substr(slash + 1);
      // A benchmark that runs several coders in turn gives each one's time per iteration as
      // a counter named after it (in the benchmark's time unit).
      bool counted = false;
      for (const std::string& c : Coders()) {
        auto counter = r.counters.find(c);
        if (counter == r.counters.end()) continue;
        Record(r, what, c, counter->second.value, median);
        counted = true;
      }
      if (counted) continue;
      const bool wall = std::find(m_wallClock.begin(), m_wallClock.end(), who) != m_wallClock.end();
      Record(r, what, who, wall ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime(), median);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    // Cases in the order of their names (random interleaving reports them in any order).
    std::sort(m_order.begin(), m_order.end());
    std::printf("\n%-30s", m_caseTitle.c_str());
    for (const std::string& c : m_coders) std::printf(" %12s", c.c_str());
    std::printf(" %8s %16s\n", "ratio", "rounds");
    for (const std::string& what : m_order) {
      auto& t = m_times[what];
      if (!t.count(m_coders.front()) || !t.count(m_coders.back())) continue;
      std::printf("%-30s", what.c_str());
      for (const std::string& c : m_coders)
        if (t.count(c))
          std::printf(" %12.1f", t[c]);
        else
          std::printf(" %12s", "-");
      std::printf(" %8.2f %s\n", t[m_coders.back()] / t[m_coders.front()],
                  Range(what, m_coders.back(), m_coders.front()).c_str());
    }
    if (m_floor.empty()) return;
    const std::string& first = m_coders.front();
    std::printf("\n%-30s %12s %12s %8s %16s", m_caseTitle.c_str(), first.c_str(), m_floor.c_str(),
                ("/" + m_floor).substr(0, 8).c_str(), "rounds");
    if (!m_floorRate.empty()) std::printf(" %8s %16s", m_floorRate.c_str(), "rounds");
    std::printf("\n");
    for (const std::string& what : m_order) {
      auto& t = m_times[what];
      if (!t.count(first) || !t.count(m_floor)) continue;
      std::printf("%-30s %12.1f %12.1f %8.2f %s", what.c_str(), t[first], t[m_floor], t[first] / t[m_floor],
                  Range(what, first, m_floor).c_str());
      if (!m_floorRate.empty() && t.count(m_floorRate))
        std::printf(" %8.2f %s", t[m_floorRate], Range(what, m_floorRate).c_str());
      std::printf("\n");
    }
  }

 private:
  std::vector<std::string> Coders() const {
    std::vector<std::string> all = m_coders;
    if (!m_floor.empty()) all.push_back(m_floor);
    if (!m_floorRate.empty()) all.push_back(m_floorRate);
    return all;
  }

  void Record(const Run& r, const std::string& what, const std::string& who, double time, bool median) {
    if (!m_times.count(what)) m_order.push_back(what);
    if (median || !m_fromMedian[what + "|" + who]) m_times[what][who] = time;
    if (median) m_fromMedian[what + "|" + who] = true;
    if (r.run_type == Run::RT_Iteration) m_rounds[what][who][r.repetition_index < 0 ? 0 : r.repetition_index] = time;
  }

  // "min-max (n)": the lowest and highest ratio of a round over the rounds both coders ran;
  // without `under`, the lowest and highest value of `over` itself.
  std::string Range(const std::string& what, const std::string& over, const std::string& under = {}) {
    auto& rounds = m_rounds[what];
    double lo = 0, hi = 0;
    int n = 0;
    for (const auto& [index, time] : rounds[over]) {
      double ratio = time;
      if (!under.empty()) {
        auto other = rounds[under].find(index);
        if (other == rounds[under].end() || other->second <= 0) continue;
        ratio = time / other->second;
      }
      lo = n == 0 ? ratio : std::min(lo, ratio);
      hi = n == 0 ? ratio : std::max(hi, ratio);
      ++n;
    }
    char range[32] = "-";
    if (n > 0) std::snprintf(range, sizeof range, "%.2f-%.2f (%d)", lo, hi, n);
    char text[48];
    std::snprintf(text, sizeof text, "%16s", range);
    return text;
  }

  std::vector<std::string> m_coders;
  std::string m_caseTitle;
  std::vector<std::string> m_wallClock;
  std::string m_floor;
  std::string m_floorRate;
  std::vector<std::string> m_order;
  std::map<std::string, std::map<std::string, double>> m_times;
  std::map<std::string, bool> m_fromMedian;
  // Per case and coder, the time of each round by its repetition index.
  std::map<std::string, std::map<std::string, std::map<int64_t, double>>> m_rounds;
};

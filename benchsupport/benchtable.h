// A console reporter for benchmarks named "<coder>/<case>": after the usual report, a table
// with one row per case and one CPU-time column per coder, and the time of the last coder
// over the first's (above 1: the first is faster). With repetitions the medians are used.
// Coders named in `wallClock` are timed by the wall clock (their work runs in another
// process), the others by the CPU time of this one.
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
                     std::vector<std::string> wallClock = {})
      : m_coders(std::move(coders)), m_caseTitle(std::move(caseTitle)), m_wallClock(std::move(wallClock)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.error_occurred || (r.run_type == Run::RT_Aggregate && !median)) continue;
      const std::string name = r.run_name.function_name;
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      const std::string who = name.substr(0, slash), what = name.substr(slash + 1);
      if (!m_times.count(what)) m_order.push_back(what);
      const bool wall = std::find(m_wallClock.begin(), m_wallClock.end(), who) != m_wallClock.end();
      if (median || !m_fromMedian[what + "|" + who])
        m_times[what][who] = wall ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
      if (median) m_fromMedian[what + "|" + who] = true;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    // Cases in the order of their names (random interleaving reports them in any order).
    std::sort(m_order.begin(), m_order.end());
    std::printf("\n%-30s", m_caseTitle.c_str());
    for (const std::string& c : m_coders) std::printf(" %12s", c.c_str());
    std::printf(" %8s\n", "ratio");
    for (const std::string& what : m_order) {
      auto& t = m_times[what];
      if (!t.count(m_coders.front()) || !t.count(m_coders.back())) continue;
      std::printf("%-30s", what.c_str());
      for (const std::string& c : m_coders)
        if (t.count(c))
          std::printf(" %12.1f", t[c]);
        else
          std::printf(" %12s", "-");
      std::printf(" %8.2f\n", t[m_coders.back()] / t[m_coders.front()]);
    }
  }

 private:
  std::vector<std::string> m_coders;
  std::string m_caseTitle;
  std::vector<std::string> m_wallClock;
  std::vector<std::string> m_order;
  std::map<std::string, std::map<std::string, double>> m_times;
  std::map<std::string, bool> m_fromMedian;
};

// A console reporter that keeps each benchmark's median repetition, so that
// a program can print the ratio of two of them after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace zeqx_bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        m_median[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints "ratio <label> (medians): x (goal: at most <goal>)" when both ran.
  void PrintRatio(const std::string& of, const std::string& to, const char* label, double goal) const {
    const auto a = m_median.find(of), b = m_median.find(to);
    if (a != m_median.end() && b != m_median.end() && b->second > 0)
      std::printf("ratio %s (medians): %.3f (goal: at most %.1f)\n", label, a->second / b->second, goal);
  }

 private:
  std::map<std::string, double> m_median;
};

}  // namespace zeqx_bench

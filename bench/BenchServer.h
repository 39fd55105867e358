// What the benchmarks that run through a stand-in server share: a scratch
// folder that holds their files and the registry naming the server, and a
// run that registers the server, interleaves the repetitions (so that a
// busy machine slows the compared benchmarks alike) and keeps each
// benchmark's median for the ratios it prints.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zeqx_bench {

struct Scratch {
  std::string dir;
  Scratch() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zeqx-bench-XXXXXX";
    dir = mkdtemp(tmpl.data());
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
  std::string File(const char* name) const { return dir + "/" + name; }
  // The path, with whatever an earlier run left there removed.
  std::string Fresh(const char* name) const {
    const std::string path = File(name);
    std::filesystem::remove(path);
    return path;
  }
};

inline const Scratch& TheScratch() {
  static const Scratch scratch;
  return scratch;
}

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        m_median[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The medians of two benchmarks that both ran; false otherwise.
  bool Medians(const char* a, const char* b, double* medianA, double* medianB) const {
    const auto ia = m_median.find(a);
    const auto ib = m_median.find(b);
    if (ia == m_median.end() || ib == m_median.end() || ib->second <= 0) return false;
    *medianA = ia->second;
    *medianB = ib->second;
    return true;
  }

 private:
  std::map<std::string, double> m_median;
};

// Registers serverLibrary in the scratch folder's registry and runs the
// benchmarks; false when the server cannot be registered.
inline bool RunWithServer(int argc, char** argv, const std::string& serverLibrary, MedianReporter& reporter) {
  setenv("ZEQX_REGISTRY_DIR", TheScratch().dir.c_str(), 1);
  if (std::system((ZEQX_BIN_DIR "/zeqx-regsvr '" + serverLibrary + "' >/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "could not register %s\n", serverLibrary.c_str());
    return false;
  }
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return true;
}

}  // namespace zeqx_bench

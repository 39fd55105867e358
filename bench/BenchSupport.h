// What the benchmarks that compare two ways of doing one job share: a
// scratch folder (which also holds the registry that names the servers
// they drive), a server registered there, and a run whose repetitions of
// the two are interleaved and whose medians are kept for the ratio.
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
  // A path in the folder where nothing is yet.
  std::string Fresh(const char* name) const {
    const std::string path = dir + "/" + name;
    std::filesystem::remove(path);
    return path;
  }
};

inline const Scratch& TheScratch() {
  static const Scratch scratch;
  return scratch;
}

// Registers the server library (a file of the build's library folder) in
// the scratch folder's own registry; false, said on stderr, when it fails.
inline bool RegisterServer(const std::string& binDir, const std::string& library) {
  setenv("ZEQX_REGISTRY_DIR", TheScratch().dir.c_str(), 1);
  if (std::system((binDir + "/zeqx-regsvr " + library).c_str()) == 0) return true;
  std::fprintf(stderr, "could not register %s\n", library.c_str());
  return false;
}

// Keeps each benchmark's median repetition.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        m_median[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // 0 when the benchmark did not run.
  double Median(const std::string& name) const {
    const auto found = m_median.find(name);
    return found == m_median.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> m_median;
};

// Runs the registered benchmarks with their repetitions interleaved, so
// that a busy machine slows both of a pair alike.
inline void RunInterleaved(int argc, char** argv, MedianReporter& reporter) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

}  // namespace zeqx_bench

// 10,000 CKTWordCal::WriteText calls and then a save, beside the save of the
// same document alone, in one run; prints the time per WriteText call and
// how the whole compares with the save alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "reports/word/KTWordCal.h"

namespace {

constexpr int kCalls = 10000;

// A scratch folder holding the reports and the registry that names the server.
struct Scratch {
  std::string dir;
  Scratch() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zeqx-bench-XXXXXX";
    dir = mkdtemp(tmpl.data());
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
  std::wstring Fresh(const char* name) const {
    const std::string path = dir + "/" + name;
    std::filesystem::remove(path);
    return zeqx::Utf8ToWide(path);
  }
};
const Scratch& TheScratch() {
  static const Scratch scratch;
  return scratch;
}

void WriteLines(CKTWordCal& word) {
  for (int i = 0; i < kCalls; ++i) word.WriteText(L"第 %d 行：弯矩 M = %.2f kN·m\n", i, i * 0.25);
}

bool Start(CKTWordCal& word, benchmark::State& state) {
  if (word.Run(0) && word.CreateDocument(L"")) return true;
  state.SkipWithError("Word did not start (is the server registered?)");
  return false;
}

void BM_WriteTextThenSave(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CKTWordCal word;
    if (!Start(word, state)) return;
    const std::wstring path = TheScratch().Fresh("written.docx");
    state.ResumeTiming();
    WriteLines(word);
    word.SaveDocument(path.c_str());
    state.PauseTiming();
    word.Close(1);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_SaveAlone(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CKTWordCal word;
    if (!Start(word, state)) return;
    WriteLines(word);
    const std::wstring path = TheScratch().Fresh("saved.docx");
    state.ResumeTiming();
    word.SaveDocument(path.c_str());
    state.PauseTiming();
    word.Close(1);
    state.ResumeTiming();
  }
}

// The repetitions of the two are interleaved, so that a busy machine slows
// both alike.
BENCHMARK(BM_WriteTextThenSave)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly();
BENCHMARK(BM_SaveAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly();

// Keeps each benchmark's median repetition for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        m_median[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> m_median;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("ZEQX_REGISTRY_DIR", TheScratch().dir.c_str(), 1);
  if (std::system(ZEQX_BIN_DIR "/zeqx-regsvr " ZEQX_LIB_DIR "/libZeQxWordServer.so") != 0) {
    std::fprintf(stderr, "could not register " ZEQX_LIB_DIR "/libZeQxWordServer.so\n");
    return 1;
  }
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto whole = reporter.m_median.find("BM_WriteTextThenSave");
  const auto save = reporter.m_median.find("BM_SaveAlone");
  if (whole != reporter.m_median.end() && save != reporter.m_median.end() && save->second > 0) {
    // The medians are in milliseconds; the writes are the whole less the save.
    std::printf("per WriteText call (medians): %.2f us\n", (whole->second - save->second) * 1000.0 / kCalls);
    std::printf("ratio %d WriteText calls and a save / the save alone (medians): %.2f\n", kCalls,
                whole->second / save->second);
  }
  benchmark::Shutdown();
  return 0;
}

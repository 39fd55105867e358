// 10,000 CKTWordCal::WriteText calls and then a save, beside the save of the
// same document alone, in one run; prints the time per WriteText call and
// how the whole compares with the save alone.
#include <cstdio>
#include <string>

#include "bench/BenchServer.h"
#include "platform/base/TextCodec.h"
#include "reports/word/KTWordCal.h"

namespace {

constexpr int kCalls = 10000;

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
    const std::wstring path = zeqx::Utf8ToWide(zeqx_bench::TheScratch().Fresh("written.docx"));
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
    const std::wstring path = zeqx::Utf8ToWide(zeqx_bench::TheScratch().Fresh("saved.docx"));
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

}  // namespace

int main(int argc, char** argv) {
  zeqx_bench::MedianReporter reporter;
  if (!zeqx_bench::RunWithServer(argc, argv, ZEQX_LIB_DIR "/libZeQxWordServer.so", reporter)) return 1;
  double whole = 0, save = 0;
  if (reporter.Medians("BM_WriteTextThenSave", "BM_SaveAlone", &whole, &save)) {
    // The medians are in milliseconds; the writes are the whole less the save.
    std::printf("per WriteText call (medians): %.2f us\n", (whole - save) * 1000.0 / kCalls);
    std::printf("ratio %d WriteText calls and a save / the save alone (medians): %.2f\n", kCalls, whole / save);
  }
  benchmark::Shutdown();
  return 0;
}

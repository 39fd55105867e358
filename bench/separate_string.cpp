// The string splitter with quote handling over texts of n escaped quotation
// marks that have no partner, the worst case for finding closing marks.
// Google Benchmark fits the time to a complexity: it must come out linear.
#include <benchmark/benchmark.h>

#include <string>

#include "datatree/QXDataNode.h"

namespace {

class Splitter : public CQXDataNode {
 public:
  using CQXDataNode::SeparateString;
};

void BM_SeparateStringEscapedQuotes(benchmark::State& state) {
  std::wstring text;
  for (int64_t i = 0; i < state.range(0); ++i) text += i % 64 == 63 ? L"\\\"," : L"\\\"";
  Splitter splitter;
  for (auto _ : state) {
    CStringArray tokens;
    benchmark::DoNotOptimize(splitter.SeparateString(text.c_str(), L',', tokens, true));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SeparateStringEscapedQuotes)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

}  // namespace

BENCHMARK_MAIN();

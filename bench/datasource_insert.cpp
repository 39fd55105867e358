// 100,000 INSERT statements inside BEGIN/COMMIT, once through
// CQxDataSource::ExecuteSQL (the ADO wrapper and server) and once straight
// through sqlite3_exec, in the same run; prints how much slower the data
// source is (the goal is at most 1.2).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchServer.h"
#include "database/QXDbSource.h"
#include "platform/base/TextCodec.h"

namespace {

// Prepares the same INSERT texts once as UTF-8 and once as wide text, then lets each benchmark run
// them in one transaction on a new database file. RunWithServer registers the ADO server before
// any data source is opened, and the reporter keeps the medians from which main prints the ratio.
constexpr int kRows = 100000;

struct Statements {
  std::vector<std::wstring> wide;
  std::vector<std::string> utf8;
  Statements() {
    for (int i = 0; i < kRows; ++i) {
      // Row 3 gives VALUES(3, 'member 3', 0.750000), as to_string writes a double with six
      // decimals.
      const std::string sql = "INSERT INTO result(id, name, load) VALUES(" + std::to_string(i) + ", 'member " +
                              std::to_string(i) + "', " + std::to_string(i * 0.25) + ")";
      utf8.push_back(sql);
      wide.push_back(zeqx::Utf8ToWide(sql));
    }
  }
};
// Built on the first call, which both benchmarks make before their loop, so text conversion is
// never timed.
const Statements& TheStatements() {
  static const Statements statements;
  return statements;
}

const char kCreate[] = "CREATE TABLE result(id INTEGER, name TEXT, load REAL)";

using zeqx_bench::TheScratch;

void BM_DataSourceExecuteSQL(benchmark::State& state) {
  const Statements& statements = TheStatements();
  for (auto _ : state) {
    state.PauseTiming();
    CQxDataSource source;
    // Fresh deletes the file of the previous repetition; with the old table still there, CREATE
    // TABLE would fail.
    if (source.Open(zeqx::Utf8ToWide(TheScratch().Fresh("source.mdb")).c_str(), CQxDataSource::QXDB_ACCESS) != 1 ||
        source.ExecuteSQL(zeqx::Utf8ToWide(kCreate).c_str()) != 1) {
      state.SkipWithError("the data source did not open (is the server registered?)");
      return;
    }
    state.ResumeTiming();
    source.ExecuteSQL(L"BEGIN");
    for (const std::wstring& sql : statements.wide) source.ExecuteSQL(sql.c_str());
    source.ExecuteSQL(L"COMMIT");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Sqlite3Exec(benchmark::State& state) {
  const Statements& statements = TheStatements();
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = nullptr;
    sqlite3_open(TheScratch().Fresh("direct.db").c_str(), &db);
    sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
    state.ResumeTiming();
    // Without the transaction SQLite would commit every INSERT by itself, and that disk work would
    // hide the cost being compared.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const std::string& sql : statements.utf8) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    // Closed while the clock is stopped, so only the transaction counts here.
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Each repetition is one pass of all the statements; the repetitions of the
// two are interleaved, so that a busy machine slows both alike.
BENCHMARK(BM_DataSourceExecuteSQL)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly();
// The repetitions are needed for the ratio: the reporter stores only the "median" aggregate, which
// the library computes from two repetitions up.
BENCHMARK(BM_Sqlite3Exec)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
  zeqx_bench::MedianReporter reporter;
  if (!zeqx_bench::RunWithServer(argc, argv, ZEQX_LIB_DIR "/libZeQxAdoServer.so", reporter)) return 1;
  double source = 0, direct = 0;
  // False when a filter left out either benchmark; then no ratio is printed.
  if (reporter.Medians("BM_DataSourceExecuteSQL", "BM_Sqlite3Exec", &source, &direct))
    std::printf("ratio ExecuteSQL / sqlite3_exec (medians): %.3f (goal: at most 1.2)\n", source / direct);
  benchmark::Shutdown();
  return 0;
}

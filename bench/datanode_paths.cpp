// Path addressing on a loaded tree: 100k keys read and written by paths of
// three node levels ("G3\S7\I42\K5"), beside the same lookups done on the
// same file with pugixml directly. Prints the time per path operation of
// each and their ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "datatree/QXDataNode.h"
#include "platform/base/TextCodec.h"

namespace {

// Builds one XML file of nested groups, sets, items and keys, loads it once into the data tree and
// once into a pugixml document, and times the same lookups on both copies. A single fixture, made
// on first use, is shared by the read and write benchmarks, so writes stay visible to whatever
// runs later. The reporter turns the run times into nanoseconds per path, and main prints them
// after the run.
constexpr int kGroups = 10, kSets = 10, kItems = 100, kKeys = 10;
constexpr int kPaths = kGroups * kSets * kItems * kKeys;

struct Key {
  std::string group, set, item, key;  // for pugixml
  CString path;                       // for the data tree
};

struct Fixture {
  std::string file;
  std::vector<Key> keys;
  CQXDataNode tree;
  pugi::xml_document doc;

  Fixture() {
    // The array must be writable, because mkdtemp replaces the six X characters in place.
    char folder[] = "/tmp/bench_datanode_pathsXXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    file = std::string(folder) + "/paths.xml";
    pugi::xml_document source;
    pugi::xml_node boot = source.append_child("Boot");
    for (int g = 0; g < kGroups; ++g) {
      pugi::xml_node group = boot.append_child(("G" + std::to_string(g)).c_str());
      for (int s = 0; s < kSets; ++s) {
        pugi::xml_node set = group.append_child(("S" + std::to_string(s)).c_str());
        for (int i = 0; i < kItems; ++i) {
          pugi::xml_node item = set.append_child(("I" + std::to_string(i)).c_str());
          for (int k = 0; k < kKeys; ++k) {
            Key key{"G" + std::to_string(g), "S" + std::to_string(s), "I" + std::to_string(i),
                    "K" + std::to_string(k), CString()};
            // The path starts below the root: it names no "Boot", while PugiKey has to step
            // through that element itself.
            key.path = CString(zeqx::Utf8ToWide(key.group + "\\" + key.set + "\\" + key.item + "\\" + key.key));
            // The value is the sum of the indexes, so G3\S7\I42\K5 holds 3 + 7 + 42 + 5 = 57.
            item.append_attribute(key.key.c_str()) = g + s + i + k;
            keys.push_back(key);
          }
        }
      }
    }
    if (!source.save_file(file.c_str())) std::abort();
    tree.ReadFromFile(CString(zeqx::Utf8ToWide(file)));
    if (!doc.load_file(file.c_str())) std::abort();
  }
  ~Fixture() {
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(file.c_str());
    rmdir(file.substr(0, file.rfind('/')).c_str());
  }
};

// Benchmarks call this before their timing loop, so building the file and loading it twice is not
// measured.
Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

pugi::xml_attribute PugiKey(pugi::xml_document& doc, const Key& key) {
  return doc.child("Boot").child(key.group.c_str()).child(key.set.c_str()).child(key.item.c_str()).attribute(
      key.key.c_str());
}

void PerPath(benchmark::State& state) {
  // The rate is paths per second over all iterations, and kInvert turns it into seconds per path:
  // a pass of 20 ms over 100,000 paths shows as 200 ns.
  state.counters["per_path"] =
      benchmark::Counter(kPaths, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TreeRead(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state) {
    long sum = 0;
    for (const Key& key : f.keys) {
      int value = 0;
      f.tree.GetValue(key.path, value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  PerPath(state);
}

void BM_PugiRead(benchmark::State& state) {
  Fixture& f = Data();
  for (auto _ : state) {
    long sum = 0;
    for (const Key& key : f.keys) sum += PugiKey(f.doc, key).as_int();
    benchmark::DoNotOptimize(sum);
  }
  PerPath(state);
}

void BM_TreeWrite(benchmark::State& state) {
  Fixture& f = Data();
  int round = 0;
  for (auto _ : state) {
    // A new number for each pass, so that every pass changes the stored values.
    ++round;
    for (const Key& key : f.keys) f.tree.SetValue(key.path, round);
  }
  PerPath(state);
}

void BM_PugiWrite(benchmark::State& state) {
  Fixture& f = Data();
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (const Key& key : f.keys) PugiKey(f.doc, key).set_value(round);
  }
  PerPath(state);
}

BENCHMARK(BM_TreeRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiWrite)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per path (the median when repeated) so that
// the summary can set them side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions, the single runs are reported before their aggregates, so the median
      // overwrites them; without repetitions the plain run stays.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      // The adjusted time is in the benchmark's own unit. Dividing by the unit's multiplier gives
      // seconds: 20 ms becomes 0.02 s, and then 200 ns per path.
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      m_perPath[run.run_name.function_name] = seconds * 1e9 / kPaths;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintSummary() const {
    std::printf("\n%-6s %14s %14s %8s\n", "paths", "tree ns/path", "pugixml ns/path", "ratio");
    for (const char* op : {"Read", "Write"}) {
      const double tree = At(std::string("BM_Tree") + op), pugi = At(std::string("BM_Pugi") + op);
      std::printf("%-6s %14.1f %14.1f %8.2f\n", op, tree, pugi, pugi > 0 ? tree / pugi : 0.0);
    }
  }

 private:
  // Returns 0 for a benchmark that did not run, for instance when a filter left it out;
  // PrintSummary then shows 0 instead of dividing by it.
  double At(const std::string& name) const {
    const auto it = m_perPath.find(name);
    return it == m_perPath.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> m_perPath;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}

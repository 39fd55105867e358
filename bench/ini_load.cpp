// CIniFile::Load of ini files of 1k, 10k and 100k keys (100 keys a
// section), against two single parses of the same file: a plain one (read,
// decode, split into sections and trimmed key=value pairs) and the profile
// functions' own (the first call after a change). Each load and profile
// parse sees a changed file, as after an edit, so no cache takes it as
// read. After the runs the program prints how many of each parse one load
// of 10k keys costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/IniFile_p.h"
#include "platform/base/FileSystem.h"
#include "platform/base/SafeSave.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/Profile.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("zeqx-bench-ini-" + std::to_string(getpid()));
    fs::create_directories(p);
    return p;
  }();
  return folder;
}

// The file of keys keys, made once per size.
std::string IniFile(int keys) {
  static std::map<int, std::string> made;
  auto it = made.find(keys);
  if (it != made.end()) return it->second;
  std::string text;
  char line[96];
  for (int i = 0; i < keys; ++i) {
    if (i % 100 == 0) text += "[Section" + std::to_string(i / 100) + "]\n";
    std::snprintf(line, sizeof line, "Key%06d=Value number %d\n", i, i);
    text += line;
  }
  const std::string path = (Folder() / ("keys" + std::to_string(keys) + ".ini")).string();
  zeqx::WriteFileSafely(path, text);
  return made[keys] = path;
}

// Moves the file's modification time on, so no cache may take it as read.
void Touch(const std::string& path) {
  static int step = 0;
  fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(++step));
}

size_t LoadOnce(const std::string& path) {
  CIniFile ini;
  ini.SetFile(CString(zeqx::Utf8ToWide(path)));
  CStringArray keys, values;
  return static_cast<size_t>(ini.GetSection(L"SECTION0", keys, values));
}

std::wstring_view Trim(std::wstring_view s) {
  while (!s.empty() && (s.front() == L' ' || s.front() == L'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == L' ' || s.back() == L'\t' || s.back() == L'\r')) s.remove_suffix(1);
  return s;
}

// What any reader of an ini file does: sections of key=value pairs, names
// and values trimmed, comments and blank lines skipped.
size_t PlainParse(const std::string& path) {
  std::string bytes;
  zeqx::ReadWholeFile(path, bytes, zeqx::kMaxProfileFileBytes);
  const std::wstring text = zeqx::DecodeText(bytes);
  std::unordered_map<std::wstring, std::unordered_map<std::wstring, std::wstring>> sections;
  std::unordered_map<std::wstring, std::wstring>* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring_view line = Trim(std::wstring_view(text.data() + start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == L';') continue;
    if (line.front() == L'[') {
      current = &sections[std::wstring(Trim(line.substr(1, line.find(L']') - 1)))];
    } else if (current) {
      const size_t eq = line.find(L'=');
      current->emplace(Trim(line.substr(0, eq)), eq == std::wstring_view::npos ? L"" : Trim(line.substr(eq + 1)));
    }
  }
  return sections.size();
}

size_t ProfileParse(const std::string& path) {
  static wchar_t names[65536];
  return GetPrivateProfileSectionNamesW(names, 65536, CString(zeqx::Utf8ToWide(path)));
}

// One read of a file that has just changed.
void BM_Changed(benchmark::State& state, size_t (*read)(const std::string&)) {
  const std::string path = IniFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    Touch(path);
    state.ResumeTiming();
    benchmark::DoNotOptimize(read(path));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_Changed, Load, LoadOnce)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_Changed, ProfileParse, ProfileParse)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_PlainParse(benchmark::State& state) {
  const std::string path = IniFile(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PlainParse(path));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlainParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The median of runs timings of one call.
template <class F>
double MedianSeconds(int runs, F call) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(call());
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[runs / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  const std::string path = IniFile(10000);
  const double load = MedianSeconds(21, [&] {
    Touch(path);
    return LoadOnce(path);
  });
  const double plain = MedianSeconds(21, [&] { return PlainParse(path); });
  const double profile = MedianSeconds(21, [&] {
    Touch(path);
    return ProfileParse(path);
  });
  std::printf("10k keys: load %.3f ms; plain parse %.3f ms, ratio %.2f; profile parse %.3f ms, ratio %.2f\n",
              load * 1e3, plain * 1e3, load / plain, profile * 1e3, load / profile);

  benchmark::Shutdown();
  fs::remove_all(Folder());
  return 0;
}

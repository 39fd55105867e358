// Reads every key of an ini file the way the ini-file cache loads one: the
// section names, each section's key names, then each value through
// GetPrivateProfileStringW. "Cached" reads a file already parsed; "Changed"
// touches the file before every pass, so each pass parses it once again.
// The per_key counter should stay flat as the file grows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/win32/Profile.h"

namespace {

const int kKeysPerSection = 100;

class IniFile {
 public:
  explicit IniFile(int keys) {
    char folder[] = "/tmp/zeqx-bench-XXXXXX";
    m_folder = mkdtemp(folder);
    m_path = m_folder + "/bench.ini";
    std::string text;
    for (int i = 0; i < keys; ++i) {
      if (i % kKeysPerSection == 0) text += "[Section" + std::to_string(i / kKeysPerSection) + "]\n";
      text += "Key" + std::to_string(i) + " = value of key " + std::to_string(i) + "\n";
    }
    std::FILE* file = std::fopen(m_path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    m_wide = zeqx::Utf8ToWide(m_path);
  }
  ~IniFile() { std::filesystem::remove_all(m_folder); }

  const wchar_t* path() const { return m_wide.c_str(); }

  // A new modification time, so the next read parses the file again.
  void Touch() {
    const timespec times[2] = {{0, UTIME_OMIT}, {++m_seconds, 0}};
    utimensat(AT_FDCWD, m_path.c_str(), times, 0);
  }

 private:
  std::string m_folder, m_path;
  std::wstring m_wide;
  time_t m_seconds = 1000000000;
};

std::vector<std::wstring> SplitList(const wchar_t* list) {
  std::vector<std::wstring> out;
  for (const wchar_t* p = list; *p; p += out.back().size() + 1) out.emplace_back(p);
  return out;
}

// Returns the number of values read.
long ReadEveryKey(const wchar_t* path, std::vector<wchar_t>& buffer) {
  long read = 0;
  GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()), path);
  for (const std::wstring& section : SplitList(buffer.data())) {
    GetPrivateProfileStringW(section.c_str(), nullptr, L"", buffer.data(), static_cast<DWORD>(buffer.size()), path);
    for (const std::wstring& key : SplitList(buffer.data())) {
      wchar_t value[256];
      read += GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", value, 256, path) > 0;
    }
  }
  return read;
}

void Run(benchmark::State& state, bool changed) {
  const int keys = static_cast<int>(state.range(0));
  IniFile file(keys);
  std::vector<wchar_t> buffer(1 << 20);
  for (auto _ : state) {
    if (changed) {
      state.PauseTiming();
      file.Touch();
      state.ResumeTiming();
    }
    const long read = ReadEveryKey(file.path(), buffer);
    if (read != keys) state.SkipWithError("a key was not read");
    benchmark::DoNotOptimize(read);
  }
  state.counters["per_key"] =
      benchmark::Counter(keys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Cached(benchmark::State& state) { Run(state, false); }
void Changed(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(Cached)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Changed)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

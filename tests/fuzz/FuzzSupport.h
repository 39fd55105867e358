// What the fuzz harnesses share: a scratch folder removed at exit, whole-file
// reads and writes, and a check that stops the run, naming the property,
// when one fails (libFuzzer then keeps the input that broke it).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#define FUZZ_CHECK(condition, property)                                                    \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", property, __FILE__, __LINE__); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)

namespace zeqx_fuzz {

// Made on first use; kept until the exit handler has removed the folder.
inline const std::string& ScratchDir() {
  static const std::string* dir = [] {
    char name[] = "/tmp/zeqx-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    auto* made = new std::string(name);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchDir(), ignored);
    });
    return made;
  }();
  return *dir;
}

inline std::string ScratchFile(const char* name) { return ScratchDir() + "/" + name; }

// Replaces the file, so that a cache keyed by the file's identity sees a
// new file every time.
inline void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::remove(path.c_str());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zeqx_fuzz

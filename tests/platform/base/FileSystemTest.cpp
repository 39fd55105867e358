// Whole-file reads: one buffer of the file's size, a limit refused before
// anything is allocated, and errors that say why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/base/FileSystem.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::RunWithLittleMemory;
using zeqx_test::TempDir;

constexpr size_t kMiB = size_t{1} << 20;

TEST(ReadWholeFile, ReadsOrSaysWhyNot) {
  TempDir dir;
  zeqx_test::WriteFile(dir.file("small"), "abc");
  const struct {
    std::string path;
    size_t limit;
    bool read;
    int error;
  } cases[] = {
      {dir.file("small"), 3, true, 0},
      {dir.file("small"), 2, false, EFBIG},
      {dir.file("missing"), 100, false, ENOENT},
      {dir.path(), 100, false, EISDIR},
  };
  for (const auto& c : cases) {
    std::string bytes = "before";
    errno = 0;
    EXPECT_EQ(zeqx::ReadWholeFile(c.path, bytes, c.limit), c.read) << c.path;
    EXPECT_EQ(bytes, c.read ? "abc" : "before") << c.path;
    if (!c.read) {
      EXPECT_EQ(errno, c.error) << c.path;
    }
  }
}

// A file is read into one buffer of its size: with room for one and a half
// times the file a doubling copy would abort the child. A file the memory
// cannot hold gives ENOMEM instead of an exception.
TEST(ReadWholeFile, TakesOneBufferOfTheFilesSizeAndFailsWhenThereIsNone) {
  TempDir dir;
  const std::string path = dir.file("sparse");
  zeqx_test::WriteFile(path, "");
  std::filesystem::resize_file(path, 64 * kMiB);
  EXPECT_EQ(RunWithLittleMemory(96 * kMiB, [&]() -> std::string {
              std::string bytes;
              if (!zeqx::ReadWholeFile(path, bytes, 64 * kMiB)) return "not read: errno " + std::to_string(errno);
              return bytes.size() == 64 * kMiB ? "" : "read " + std::to_string(bytes.size()) + " bytes";
            }),
            "");
  // Under AddressSanitizer the child cannot be limited, and the read would
  // succeed.
  if (!zeqx_test::CanLimitAddressSpace()) return;
  EXPECT_EQ(RunWithLittleMemory(32 * kMiB, [&]() -> std::string {
              std::string bytes = "before";
              if (zeqx::ReadWholeFile(path, bytes, 64 * kMiB)) return "read";
              if (errno != ENOMEM) return "errno " + std::to_string(errno);
              return bytes == "before" ? "" : "bytes changed";
            }),
            "");
}

}  // namespace

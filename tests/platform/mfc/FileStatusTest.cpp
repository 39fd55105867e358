// CFile::GetStatus: whether something exists under a path, and its size.
#include <gtest/gtest.h>

#include "platform/mfc/File.h"
#include "platform/win32/TextCodec.h"
#include "support/TestSupport.h"

namespace {

TEST(FileStatus, FilesFoldersAndMissingPaths) {
  zeqx_test::TempDir temp;
  zeqx_test::WriteFile(temp.file("数据.ini"), "12345");
  zeqx_test::WriteFile(temp.file("empty"), "");
  struct {
    const char* name;
    BOOL found;
    ULONGLONG size;
    BYTE directory;
  } cases[] = {
      {"数据.ini", TRUE, 5, 0}, {"empty", TRUE, 0, 0}, {"", TRUE, 0, CFile::directory}, {"missing", FALSE, 99, 0},
      {"数据.ini/below", FALSE, 99, 0},
  };
  for (const auto& c : cases) {
    CFileStatus status;
    status.m_size = 99;
    const std::wstring path = zeqx::Utf8ToWide(*c.name ? temp.file(c.name) : temp.path());
    EXPECT_EQ(CFile::GetStatus(path.c_str(), status), c.found) << c.name;
    EXPECT_EQ(status.m_size, c.size) << c.name;
    EXPECT_EQ(status.m_attribute & CFile::directory, c.directory) << c.name;
  }
  CFileStatus status;
  EXPECT_FALSE(CFile::GetStatus(L"", status));
  EXPECT_FALSE(CFile::GetStatus(nullptr, status));
}

}  // namespace

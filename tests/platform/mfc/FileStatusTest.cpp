// CFile::GetStatus and CFile::Remove: whether something exists under a
// path and its size, and deleting a file.
#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "support/TestSupport.h"

namespace {

// Checks what CFile reports about a path and how it deletes one, on real files in a temporary
// folder made for each test. Paths are built as UTF-8 and widened for CFile, so a Chinese file
// name goes through the conversion too. GetStatus answers a missing path with FALSE, whereas
// Remove throws a CFileException.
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
    // A marker value: a missing path must leave it at 99, while the empty file must overwrite it
    // with 0.
    status.m_size = 99;
    // An empty name in the table stands for the temporary folder itself.
    const std::wstring path = zeqx::Utf8ToWide(*c.name ? temp.file(c.name) : temp.path());
    EXPECT_EQ(CFile::GetStatus(path.c_str(), status), c.found) << c.name;
    EXPECT_EQ(status.m_size, c.size) << c.name;
    EXPECT_EQ(status.m_attribute & CFile::directory, c.directory) << c.name;
  }
  CFileStatus status;
  EXPECT_FALSE(CFile::GetStatus(L"", status));
  EXPECT_FALSE(CFile::GetStatus(nullptr, status));
}

TEST(FileStatus, AModeWithoutWriteBitsIsReadOnlyForEveryone) {
  zeqx_test::TempDir temp;
  zeqx_test::WriteFile(temp.file("report.xlsx"), "x");
  const std::wstring path = zeqx::Utf8ToWide(temp.file("report.xlsx"));
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
  EXPECT_EQ(status.m_attribute & CFile::readOnly, 0);
  // Takes the write bits from the mode; the attribute must follow the mode even for a user such as
  // root, who could write all the same.
  ASSERT_EQ(zeqx_test::Run("chmod 0444 " + zeqx_test::ShellQuote(temp.file("report.xlsx"))), 0);
  ASSERT_TRUE(CFile::GetStatus(path.c_str(), status));
  EXPECT_EQ(status.m_attribute & CFile::readOnly, CFile::readOnly);
}

TEST(FileStatus, RemoveDeletesFilesAndThrowsOtherwise) {
  zeqx_test::TempDir temp;
  zeqx_test::WriteFile(temp.file("old.xlsx"), "x");
  const std::wstring file = zeqx::Utf8ToWide(temp.file("old.xlsx"));
  CFile::Remove(file.c_str());
  EXPECT_FALSE(zeqx_test::FileExists(temp.file("old.xlsx")));

  // The first path is the file deleted just above, so it must now be reported as not found.
  const struct {
    std::wstring path;
    int cause;
  } cases[] = {
      {file, CFileException::fileNotFound},
      {zeqx::Utf8ToWide(temp.path()), -1},  // a folder is not removed; the cause depends on the system
      {L"", CFileException::badPath},
  };
  for (const auto& c : cases) {
    try {
      CFile::Remove(c.path.c_str());
      ADD_FAILURE() << "no exception for " << zeqx::WideToUtf8(c.path);
    } catch (CFileException* e) {
      // A cause of -1 skips this check, but an exception is still required and must carry the path
      // as it was given.
      if (c.cause >= 0) {
        EXPECT_EQ(e->m_cause, c.cause);
      }
      EXPECT_EQ(e->m_strFileName, c.path.c_str());
      // MFC exceptions are thrown as pointers, so the handler that ends one has to free it.
      e->Delete();
    }
  }
  EXPECT_TRUE(zeqx_test::FileExists(temp.path()));
}

}  // namespace

// The folder and file services: existence with and without a trailing
// separator, and folder creation with missing parents.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/TextCodec.h"
#include "platform/zevfc/FileServices.h"
#include "support/TestSupport.h"

namespace {

std::wstring Wide(const std::string& text) { return zeqx::Utf8ToWide(text); }

TEST(FileServices, ExistenceOfFilesAndFolders) {
  zeqx_test::TempDir temp;
  zeqx_test::WriteFile(temp.file("identity.ini"), "[ProductIdentity]\n");
  // The Chinese name checks that paths outside ASCII survive the conversion from wide text.
  ASSERT_TRUE(CreateFolder(Wide(temp.file("产品")).c_str()));
  // A trailing separator is accepted after a folder but turns a file's path into one that names
  // nothing, so "identity.ini/" is neither a file nor a folder.
  struct {
    std::string path;
    bool folder;
    bool file;
  } cases[] = {
      {temp.path(), true, false},
      {temp.path() + "/", true, false},
      {temp.file("产品") + "/", true, false},
      {temp.file("identity.ini"), false, true},
      {temp.file("identity.ini") + "/", false, false},
      {temp.file("missing"), false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsFolderExist(Wide(c.path).c_str()), c.folder) << c.path;
    EXPECT_EQ(IsFileExist(Wide(c.path).c_str()), c.file) << c.path;
  }
  EXPECT_FALSE(IsFolderExist(nullptr));
  EXPECT_FALSE(IsFileExist(nullptr));
}

TEST(FileServices, CreateFolderMakesMissingParents) {
  zeqx_test::TempDir temp;
  // Neither proj nor proj/a exists yet, and the path ends in a separator, so one call must create
  // three levels.
  const std::wstring work = Wide(temp.file("proj/a/temp.pra/"));
  EXPECT_TRUE(CreateFolder(work.c_str()));
  EXPECT_TRUE(IsFolderExist(work.c_str()));
  EXPECT_TRUE(CreateFolder(work.c_str()));  // already there

  zeqx_test::WriteFile(temp.file("file"), "x");
  // An existing file is not taken for an existing folder, and no folder can be made below it
  // either.
  EXPECT_FALSE(CreateFolder(Wide(temp.file("file")).c_str()));
  EXPECT_FALSE(CreateFolder(Wide(temp.file("file/below")).c_str()));
  EXPECT_FALSE(CreateFolder(L""));
}

}  // namespace

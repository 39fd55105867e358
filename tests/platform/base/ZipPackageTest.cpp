// Zip packages: parts round trip through libzip and an independent reader,
// and packages that must be refused are.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/base/ZipPackage.h"
#include "support/TestSupport.h"

namespace {

using zeqx::ZipPackage;
using zeqx_test::ReadFile;
using zeqx_test::RunPython;
using zeqx_test::ShellQuote;
using zeqx_test::TempDir;
using zeqx_test::WriteFile;

using Parts = std::vector<std::pair<std::string, std::string>>;

TEST(ZipPackage, PartsRoundTripInOrder) {
  TempDir dir;
  ZipPackage package;
  package.Set("[Content_Types].xml", "<Types/>");
  package.Set("xl/workbook.xml", "<workbook/>");
  package.Set("xl/media/image1.png", std::string("\x89PNG\0\1\2", 7));
  package.Set("docProps/中文.xml", std::string(100000, 'a'));
  package.Set("xl/workbook.xml", "<workbook>replaced</workbook>");  // in place
  package.Set("gone.xml", "x");
  // Remove tells whether the part was there, so the second call for the same name gives false.
  EXPECT_TRUE(package.Remove("gone.xml"));
  EXPECT_FALSE(package.Remove("gone.xml"));
  EXPECT_EQ(package.Find("gone.xml"), nullptr);
  ASSERT_NE(package.Find("xl/workbook.xml"), nullptr);
  EXPECT_EQ(*package.Find("xl/workbook.xml"), "<workbook>replaced</workbook>");

  const std::string path = dir.file("book.xlsx");
  std::string error;
  // Save gives 0 on success and otherwise an errno value, as the read-only test further down
  // shows. The text in error is used for the failure message.
  ASSERT_EQ(package.Save(path, &error), 0) << error;

  // Python's zipfile sees the same parts, in the same order, deflated.
  std::string out;
  // The script prints the name, whether the part is deflated, the unpacked length and the start of
  // the MD5 sum. That compares the contents without printing 100000 bytes.
  ASSERT_EQ(RunPython("import sys,zipfile,hashlib\n"
                      "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                      "  d=zipfile.ZipFile(sys.argv[1]).read(i)\n"
                      "  print(i.filename,i.compress_type==zipfile.ZIP_DEFLATED,len(d),hashlib.md5(d).hexdigest()[:6])",
                      ShellQuote(path), &out),
            0);
  // The replaced workbook keeps its second place and has its new length: 10 + 8 + 11 = 29. The
  // image counts 7 bytes, so the zero byte inside it did not end the part.
  EXPECT_EQ(out,
            "[Content_Types].xml True 8 1b7ea2\n"
            "xl/workbook.xml True 29 dc8ab8\n"
            "xl/media/image1.png True 7 3098fc\n"
            "docProps/中文.xml True 100000 1af6d6\n");

  ZipPackage back;
  ASSERT_TRUE(back.Read(path, &error)) << error;
  // Parts compares as a list of name and content pairs, so the order counts as well as the bytes.
  EXPECT_EQ(back.Parts(), package.Parts());
}

TEST(ZipPackage, ReadsAPackageWrittenElsewhereWithoutItsFolderEntries) {
  TempDir dir;
  const std::string path = dir.file("report.docx");
  // The archive mixes a folder entry, a deflated part and one that zipfile stores without
  // compression, its default. Both kinds of part must be read, and the folder must not turn up as
  // an empty part.
  ASSERT_EQ(RunPython("import sys,zipfile\n"
                      "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                      "z.writestr('word/','')\n"
                      "z.writestr('word/document.xml','<w:document/>',zipfile.ZIP_DEFLATED)\n"
                      "z.writestr('mimetype','stored')\n",
                      ShellQuote(path)),
            0);
  ZipPackage package;
  std::string error;
  ASSERT_TRUE(package.Read(path, &error)) << error;
  EXPECT_EQ(package.Parts(), (Parts{{"word/document.xml", "<w:document/>"}, {"mimetype", "stored"}}));
}

// A refused package says why and leaves what was read before.
TEST(ZipPackage, RefusesWhatIsNoPackage) {
  TempDir dir;
  WriteFile(dir.file("plain.xlsx"), "this is not a zip file at all, only some text");
  WriteFile(dir.file("empty.xlsx"), "");
  // 257<<20 is 269484032 zero bytes, or 257 MiB. Zeros deflate to a small fraction of that, so the
  // file on disk stays small and the refusal has to come from the unpacked size.
  ASSERT_EQ(RunPython("import sys,zipfile\n"
                      "z=zipfile.ZipFile(sys.argv[1],'w',compression=zipfile.ZIP_DEFLATED,compresslevel=1)\n"
                      "z.writestr('bomb.xml',bytes(257<<20))\n",
                      ShellQuote(dir.file("bomb.xlsx"))),
            0);
  // The messages are fragments: the test searches for them inside the error, so the text around
  // them may change freely.
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"plain.xlsx", "Not a zip archive"},
      {"missing.xlsx", "No such file"},
      {"bomb.xlsx", "beyond the limit"},
  };
  for (const auto& c : cases) {
    // A fresh package with one known part is made for each case. After the failed Read that part
    // must still be there, alone and unchanged.
    ZipPackage package;
    package.Set("kept", "as it was");
    std::string error;
    EXPECT_FALSE(package.Read(dir.file(c.name), &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(package.Parts(), (Parts{{"kept", "as it was"}})) << c.name;
  }
}

TEST(ZipPackage, SaveRefusesAReadOnlyTargetAndAnEmptyPackage) {
  TempDir dir;
  const std::string path = dir.file("locked.xlsx");
  WriteFile(path, "old");
  // Mode 0444 takes away write permission from the owner too. Save must then report EACCES and
  // leave the old content, which is read back at the end.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ZipPackage package;
  std::string error;
  // The package has no part yet, so this call must come before the Set below. EINVAL is expected,
  // and the target must not appear on disk.
  EXPECT_EQ(package.Save(dir.file("new.xlsx"), &error), EINVAL);
  EXPECT_FALSE(zeqx_test::FileExists(dir.file("new.xlsx")));
  package.Set("a.xml", "<a/>");
  EXPECT_EQ(package.Save(path, &error), EACCES);
  EXPECT_EQ(error, path + ": Permission denied");
  EXPECT_EQ(ReadFile(path), "old");
}

}  // namespace

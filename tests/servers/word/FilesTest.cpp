// The Word engine's other files: text export in a code page, text files
// decoded for insertion, and the picture header parsers.
#include <gtest/gtest.h>

#include "WordImages.h"
#include "platform/base/TextCodec.h"
#include "servers/word/Picture.h"
#include "servers/word/Selection.h"
#include "servers/word/TextExport.h"
#include "support/TestSupport.h"

using namespace zeqx::word;
using namespace zeqx_test;

namespace {

// Checks the export from typed text to the bytes on disk. The document gets two typed lines, a
// line "cells" and behind it a table of one row, and is then saved to one path, first in GBK with
// LF and then in UTF-8 with CR LF.
TEST(WordText, ExportInGbkWithLineFeedsAndSubstitutionsCounted) {
  TempDir dir;
  Document doc;
  Selection sel(doc);
  sel.TypeText(L"计算书 ?\n第二行😀\ncells");
  sel.EndKey(kUnitStory, 0);
  std::wstring error;
  auto table = doc.AddTable(sel.Start(), sel.End(), 1, 2, &error);
  long s, e;
  doc.CellRange(*table, 1, 2, &s, &e);
  doc.Replace(s, e, L"b");
  TextSaveResult result;
  const std::string path = dir.file("out.txt");
  ASSERT_EQ(SaveText(doc, path, 936, kLfOnly, &result, &error), 0);
  EXPECT_EQ(result.substituted, 1);  // the emoji; the '?' typed is not counted
  std::string out;
  // Python's own gbk codec reads the file back, so the export is not judged by the engine's own
  // tables. A CR anywhere fails the script's assert, and the non-zero exit then fails the test
  // with the script's output.
  ASSERT_EQ(RunPython("import sys\nb = open(sys.argv[1], 'rb').read()\nassert b'\\r' not in b\n"
                      "sys.stdout.write(b.decode('gbk'))",
                      ShellQuote(path), &out), 0) << out;
  // The table's row comes out as its cells joined by a tab: the first cell is empty and the second
  // holds "b", which gives "\tb".
  EXPECT_EQ(out, "计算书 ?\n第二行?\ncells\n\tb\n");
  ASSERT_EQ(SaveText(doc, path, 65001, kCrLf, &result, &error), 0);
  EXPECT_EQ(ReadFile(path), "计算书 ?\r\n第二行😀\r\ncells\r\n\tb\r\n");
  // The same result object was left at 1 by the GBK save, so a save must set the count anew and
  // not add to it.
  EXPECT_EQ(result.substituted, 0);
  EXPECT_EQ(SaveText(doc, path, 1252, kCrLf, &result, &error), EINVAL);
  EXPECT_FALSE(error.empty());
}

TEST(WordText, InsertFileDecodesEachEncoding) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"utf8.txt", "第一\r\n第二 %d"},
      {"bom.txt", "\xEF\xBB\xBF第一\r\n第二 %d"},
      {"gbk.txt", zeqx::WideToCp936(L"第一\r\n第二 %d")},
      {"utf16.txt", "\xFF\xFE" + zeqx::WideToUtf16Le(L"第一\r\n第二 %d")},
  };
  for (const Case& c : cases) {
    WriteFile(dir.file(c.name), c.bytes);
    Document doc;
    Selection sel(doc);
    std::wstring error;
    ASSERT_TRUE(sel.InsertFile(dir.file(c.name), &error)) << c.name;
    // The CR LF of the file becomes one paragraph mark, "\r", and the last "\r" is the document's
    // own. The "%d" has to come through as plain text.
    EXPECT_EQ(doc.Text(0, doc.Length()), L"第一\r第二 %d\r") << c.name;
    EXPECT_EQ(sel.Start(), 8) << c.name;  // behind the inserted text
  }
  // The length is given because the bytes hold zeros, at which the one-argument constructor would
  // stop.
  WriteFile(dir.file("binary.bin"), std::string("\x89PNG\0\0\0", 7));
  Document doc;
  Selection sel(doc);
  std::wstring error;
  EXPECT_FALSE(sel.InsertFile(dir.file("binary.bin"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(sel.InsertFile(dir.file("missing.txt"), &error));
  // A zip that is not a Word document says so.
  zeqx_test::Run("cd " + ShellQuote(dir.path()) + " && zip -q other.zip binary.bin");
  EXPECT_FALSE(sel.InsertFile(dir.file("other.zip"), &error));
  EXPECT_NE(error.find(L"not a Word document"), std::wstring::npos) << zeqx::WideToUtf8(error);
  // None of the three refused insertions may leave a trace: the document still holds its own
  // paragraph mark alone.
  EXPECT_EQ(doc.Text(0, doc.Length()), L"\r");
}

TEST(WordPicture, HeadersGivePixelsAndResolution) {
  TempDir dir;
  ASSERT_TRUE(WriteTestImages(dir.path(), 30, 20, 144));
  struct Case {
    const char* name;
    ImageType type;
    double widthPt, heightPt;
  } cases[] = {
      {"pic.png", ImageType::Png, 15, 10},  // 30 x 20 px at 144 dpi
      {"pic.jpg", ImageType::Jpeg, 15, 10},
      {"pic.bmp", ImageType::Bmp, 15, 10},
      {"pic.gif", ImageType::Gif, 22.5, 15},  // GIF has no resolution: 96 dpi
  };
  for (const Case& c : cases) {
    Picture p;
    std::wstring error;
    ASSERT_TRUE(LoadPicture(dir.file(c.name), &p, &error)) << c.name << zeqx::WideToUtf8(error);
    // Points are pixels * 72 / dpi: 30 * 72 / 144 = 15 and, for the GIF, 30 * 72 / 96 = 22.5. PNG
    // and BMP store whole pixels per metre, 5669 for 144 dpi, so the size is compared with a
    // tolerance.
    EXPECT_EQ(p.type, c.type) << c.name;
    EXPECT_NEAR(p.widthPt, c.widthPt, 0.05) << c.name;
    EXPECT_NEAR(p.heightPt, c.heightPt, 0.05) << c.name;
  }
  // Not pictures, or cut short: refused with a description.
  const std::string png = ReadFile(dir.file("pic.png"));
  // The 20 bytes of PNG end behind the width, before the height. The JPEG has its start and end
  // markers but no frame header, and the BMP and GIF stop before their dimensions are complete.
  for (const std::string& bytes : {std::string("plain text"), png.substr(0, 20), std::string("\xFF\xD8\xFF\xD9"),
                                   std::string("BM\0\0", 4), std::string("GIF89a\0", 7)}) {
    ImageInfo info;
    std::wstring error;
    EXPECT_FALSE(ReadImageInfo(bytes, &info, &error));
    EXPECT_FALSE(error.empty());
  }
  Picture p;
  std::wstring error;
  EXPECT_FALSE(LoadPicture(dir.file("none.png"), &p, &error));
}

}  // namespace

// A whole report built through CKTWordCal from a template, saved as docx and
// as text, and read back by independent readers: python-docx, Word's own
// Documents.Open (another writer), LibreOffice's PDF export with pdfimages
// and pdftotext, and the text export decoded as GBK.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/base/TextCodec.h"
#include "tests/reports/word/WordFixture.h"

namespace word_test {
namespace {

// kPythonBookmark is a constant array, ready before any string of this kind is built, so joining
// it here does not depend on the order in which the source files are initialised.
const std::string kTemplate = std::string(kPythonBookmark) + R"(
d = docx.Document()
bookmark(d.add_paragraph('工程名称：'), 'ProjectName', '0', '（名称）')
d.save(sys.argv[1])
)";

using WordReport = WordTest;

// The writer works inside the first block and has closed its Word by the end of it; only the files
// it saved are looked at afterwards. A failure further down therefore speaks of what was stored,
// not of the state of a running Word.
TEST_F(WordReport, AReportReadsBackInOtherReaders) {
  InstallWord();
  Python(kTemplate, File("template.docx"));
  WritePng(File("figure.png"), 64, 32);
  const std::wstring docx = Path("report.docx"), text = Path("report.txt");
  {
    CKTWordCal word;
    ASSERT_EQ(word.Run(0), 1);
    ASSERT_EQ(word.CreateDocument(Path("template.docx").c_str()), 1);
    // The bookmark's placeholder is replaced, not added to: the reader below finds the label and
    // the new name next to each other.
    ASSERT_EQ(word.WriteText(L"ProjectName", CString(L"办公楼")), 1);
    word.WriteNewLine();  // the template ends in the bookmark's paragraph
    // A heading in its own paragraph; what follows is body text.
    auto heading = [&word](const wchar_t* text) {
      // The style is set before the text and put back only after the new line, so it holds for the
      // heading's paragraph and not for the next one.
      word.SetStyle(L"标题 1", 0);
      word.WriteText(text);  // no "%" in a heading
      word.WriteNewLine();
      word.SetStyle(L"正文", 0);
    };
    heading(L"1 设计条件");
    word.WriteText(L"跨度 %.1f m", 6.0);
    word.WriteNewLine();
    heading(L"2 计算结果");
    KTWord::Table table;
    ASSERT_EQ(word.WriteTable(3, 3, table), 1);
    word.WriteTableCellText(table, 1, 1, L"构件");
    word.WriteTableCellText(table, 2, 1, L"B1");
    word.WriteTableCellText(table, 2, 2, L"%.1f", 106.9);
    // The merge takes the whole of row 3, which the reader below sees as a single cell with a
    // gridSpan of 3.
    word.MergeCells(table, 3, 1, 3, 3);
    word.SetTabRowGroundColor(table, 1, 16);
    word.SetOutsideLineStyle(table, 1);
    word.SetInsideLineStyle(table, 1);
    word.InsertTableCellPictuer(table, 2, 3, Path("figure.png").c_str());
    // Writing into a cell selects it, so the selection has to be taken out of the table before the
    // report goes on; the next line and heading belong after the table.
    word.MoveSelectionMarkEnd();
    word.WriteNewLine();
    heading(L"3 计算简图");
    ASSERT_EQ(word.InsertPictuer(Path("figure.png").c_str()), 1);
    ASSERT_EQ(word.InsertIndexes(), 1);
    // SetPaperSize answers 0 when there is no printer, so one is named for the rest of the block.
    zeqx_test::ScopedEnv printer("ZEQX_ACTIVE_PRINTER", "Office printer");
    ASSERT_EQ(word.SetPaperSize(21.0, 29.7), 1);
    // Each save renames the open document. The .docx is written first and closed off by the second
    // save, which goes to another path and leaves it as it was.
    ASSERT_EQ(word.SaveDocument(docx.c_str()), 1);
    ASSERT_EQ(word.SaveAsTxt(text.c_str()), 1);
    word.Close(1);
  }

  // Rows and columns count from 0 here and from 1 in the writer: t.cell(1, 1) is cell (2, 2) with
  // 106.9, and tr_lst[2] is the merged third row.
  const std::string read = Python(R"(
import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    if p.text: print(p.style.name, '|', p.text)
t = d.tables[0]
print('grid', len(t.rows), len(t.columns), t.cell(1, 1).text)
print('merged', t._tbl.tr_lst[2].tc_lst[0].tcPr.find(qn('w:gridSpan')).get(qn('w:val')))
print('pictures', len(d.inline_shapes))
print('page %.1f %.1f' % (d.sections[0].page_width.pt, d.sections[0].page_height.pt))
print('footer', ' '.join(t.text for t in d.sections[-1].footer._element.iter(qn('w:instrText'))),
      ' '.join(t.get(qn('w:instr')) for t in d.sections[-1].footer._element.iter(qn('w:fldSimple'))))
)",
                                  zeqx::WideToUtf8(docx));
  EXPECT_NE(read.find("工程名称：办公楼"), std::string::npos) << read;
  // The style was set by its Chinese name and is read back under the English one, so both stand
  // for the same built-in style.
  EXPECT_NE(read.find("Heading 1 | 1 设计条件"), std::string::npos) << read;
  EXPECT_NE(read.find("Heading 1 | 3 计算简图"), std::string::npos) << read;
  EXPECT_NE(read.find("跨度 6.0 m"), std::string::npos) << read;
  EXPECT_NE(read.find("grid 3 3 106.9"), std::string::npos) << read;
  EXPECT_NE(read.find("merged 3"), std::string::npos) << read;
  // One picture is in table cell (2, 3), the other at the end of the text.
  EXPECT_NE(read.find("pictures 2"), std::string::npos) << read;
  float width = 0, height = 0;
  ASSERT_EQ(std::sscanf(read.c_str() + read.find("page "), "page %f %f", &width, &height), 2) << read;
  // The file keeps page sizes in twentieths of a point and the script prints one decimal, so the
  // tolerance is wider than a check of the value sent to Word would need.
  EXPECT_NEAR(width, 595.24, 0.1);
  EXPECT_NEAR(height, 841.84, 0.1);
  EXPECT_NE(read.find("PAGE"), std::string::npos) << read;

  // Word itself opens it again, with its bookmark.
  {
    CKTWordCal again;
    ASSERT_EQ(again.Run(0), 1);
    ASSERT_EQ(again.OpenDocument(docx.c_str()), 1);
    EXPECT_EQ(again.FindFormularAndPateToCutPanel(L"ProjectName"), 1);
    wchar_t heading[] = L"设计条件";
    EXPECT_EQ(again.FindStr(heading, true), 1);
    again.Close(1);
  }

  // The text export: GBK, LF alone.
  const std::string bytes = zeqx_test::ReadFile(zeqx::WideToUtf8(text));
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  const std::wstring decoded = zeqx::Cp936ToWide(bytes);
  // The line feed belongs to the search: the heading must end its line in the export.
  EXPECT_NE(decoded.find(L"1 设计条件\n"), std::wstring::npos);
  EXPECT_NE(decoded.find(L"工程名称：办公楼"), std::wstring::npos);

  // LibreOffice renders it: the pictures and every heading are in the PDF.
  std::string output;
  // A profile in the scratch folder keeps this run apart from the user's own LibreOffice settings
  // and from an instance that is already running.
  const std::string profile = "-env:UserInstallation=file://" + File("lo-profile");
  // The PDF is written to the current folder, hence the cd; the time limit ends a conversion that
  // hangs.
  ASSERT_EQ(zeqx_test::Run("cd " + zeqx_test::ShellQuote(m_temp.path()) + " && timeout 120 soffice " +
                               zeqx_test::ShellQuote(profile) +
                               " --headless --convert-to pdf report.docx >/dev/null 2>&1",
                           &output),
            0);
  ASSERT_TRUE(zeqx_test::FileExists(File("report.pdf")));
  std::string images;
  ASSERT_EQ(zeqx_test::Run("pdfimages -list " + zeqx_test::ShellQuote(File("report.pdf")), &images), 0);
  size_t lines = 0;
  for (char c : images) lines += c == '\n';
  // pdfimages prints one line for each image below its header, so four is the least that two
  // pictures can give; more is allowed, since a renderer may split or mask an image.
  EXPECT_GE(lines, 4u) << "two header lines and the two pictures: " << images;
  std::string pdfText;
  ASSERT_EQ(zeqx_test::Run("pdftotext " + zeqx_test::ShellQuote(File("report.pdf")) + " -", &pdfText), 0);
  for (const char* heading : {"1 设计条件", "2 计算结果", "3 计算简图"}) {
    EXPECT_NE(pdfText.find(heading), std::string::npos) << heading;
  }
}

}  // namespace
}  // namespace word_test

// The docx files of the Word engine, opened by independent readers
// (python-docx, LibreOffice, xmllint) and by the engine's own reader.
#include <gtest/gtest.h>

#include "WordImages.h"
#include "platform/base/TextCodec.h"
#include "servers/word/Docx.h"
#include "servers/word/Selection.h"
#include "support/TestSupport.h"

using namespace zeqx::word;
using namespace zeqx_test;

namespace {

// A report as the writer builds one: headings, formatted text, a bookmark,
// a merged and shaded table with a picture, a picture at a bookmark, both
// indexes and page numbers.
class WordReport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteTestImages(dir.path(), 96, 48, 144));
    Selection sel(doc);
    auto type = [&](const std::wstring& text) {
      sel.EndKey(kUnitStory, 0);
      sel.TypeText(text);
    };
    type(L"计算报告");
    doc.ApplyStyle(sel.Start(), sel.End(), L"标题 1");
    type(L"\n");
    type(L"Red text H2O m3");
    const long line = sel.Start();
    FontChange red;
    red.colorRgb = ColorIndexToRgb(6);
    red.fontName = L"宋体";
    red.size = 12;
    doc.ApplyFont(line, line + 8, red);
    FontChange sub;
    sub.subscript = true;
    doc.ApplyFont(line + 10, line + 11, sub);
    FontChange sup;
    sup.superscript = true;
    doc.ApplyFont(line + 14, line + 15, sup);
    ParagraphChange indent;
    indent.alignment = kAlignJustify;
    indent.leftIndent = 56.7f;
    indent.firstLineIndent = 28.35f;
    doc.ApplyParagraph(sel.Start(), sel.End(), indent);
    type(L"\n");
    type(L"Result: ");
    sel.EndKey(kUnitStory, 0);
    type(L"42");
    ASSERT_TRUE(doc.AddBookmark(L"result", sel.Start(), sel.End()));
    type(L"\n");
    type(L"结果");
    doc.ApplyStyle(sel.Start(), sel.End(), L"标题 2");
    type(L"\n");

    std::wstring error;
    sel.EndKey(kUnitStory, 0);
    table = doc.AddTable(sel.Start(), sel.End(), 3, 4, &error);
    ASSERT_TRUE(table) << error;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c) {
        long s, e;
        ASSERT_TRUE(doc.CellRange(*table, r, c, &s, &e));
        doc.Replace(s, e, L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c));
      }
    ASSERT_TRUE(doc.MergeCells(*table, 1, 1, 1, 2, &error)) << error;
    ASSERT_TRUE(doc.MergeCells(*table, 2, 3, 3, 3, &error)) << error;
    table->CellAt(1, 1)->shadingRgb = ColorIndexToRgb(7);
    table->outsideLineStyle = 7;
    table->insideLineStyle = 1;
    long s, e;
    ASSERT_TRUE(doc.CellRange(*table, 3, 4, &s, &e));
    ASSERT_TRUE(doc.AddPicture(dir.file("pic.png"), s, e, &error)) << error;

    type(L"Figure at: ");
    sel.EndKey(kUnitStory, 0);
    ASSERT_TRUE(doc.AddBookmark(L"figure", sel.Start(), sel.Start()));
    AnchorPtr mark = doc.Bookmark(L"figure");
    auto picture = doc.AddPicture(dir.file("pic.png"), mark->start, mark->end, &error);
    ASSERT_TRUE(picture) << error;
    picture->altText = L"示意图";
    type(L"\n");
    type(L"图表 1 示意图");
    doc.ApplyStyle(sel.Start(), sel.End(), L"题注");

    // The indexes at the start, after a page break at the end.
    sel.EndKey(kUnitStory, 0);
    sel.InsertPageBreak();
    AnchorPtr at = doc.Track(0, 0);
    TocOptions figures;
    figures.caption = L"图表";
    figures.useHeadingStyles = false;
    doc.AddIndex(*at, TableOfFiguresInstruction(figures));
    TocOptions contents;
    contents.lowerHeadingLevel = 3;
    doc.AddIndex(*at, TableOfContentsInstruction(contents));
    doc.GetSection().page.SetWidth(21.0 / 0.03528);
    doc.GetSection().page.SetHeight(29.7 / 0.03528);
    doc.GetSection().footer.pageNumbers = true;
  }

  TempDir dir;
  Document doc;
  std::shared_ptr<Table> table;
};

const char* kReadReport = R"PY(
import sys, docx
from docx.shared import Pt
d = docx.Document(sys.argv[1])
out = []
for p in d.paragraphs:
    out.append('P|%s|%s|%s' % (p.style.name, p.text, p.alignment))
    for r in p.runs:
        f = r.font
        out.append(' R|%s|%s|%s|%s|%s|%s' % (r.text, f.name, f.size.pt if f.size else None,
            f.color.rgb if f.color and f.color.type else None, f.subscript, f.superscript))
    if p.paragraph_format.left_indent is not None:
        out.append(' I|%.2f|%.2f' % (p.paragraph_format.left_indent.pt, p.paragraph_format.first_line_indent.pt))
ns = {'w': 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'}
body = d.element.body
for b in body.iter('{%s}bookmarkStart' % ns['w']):
    out.append('B|' + b.get('{%s}name' % ns['w']))
s = d.sections[0]
out.append('S|%.1f|%.1f' % (s.page_width.pt, s.page_height.pt))
t = d.tables[0]
out.append('T|%d|%d' % (len(t.rows), len(t.columns)))
for row in t.rows:
    out.append(' TR|' + '|'.join(c.text for c in row.cells))
tc = t.cell(0, 0)._tc
out.append(' SHD|' + tc.tcPr.find('w:shd', ns).get('{%s}fill' % ns['w']))
borders = t._tbl.tblPr.find('w:tblBorders', ns)
out.append(' BRD|' + borders.find('w:top', ns).get('{%s}val' % ns['w']) + '|' + borders.find('w:insideH', ns).get('{%s}val' % ns['w']))
for sh in d.inline_shapes:
    out.append('IMG|%.1f|%.1f' % (sh.width.pt, sh.height.pt))
for instr in body.iter('{%s}instrText' % ns['w']):
    out.append('F|' + instr.text.strip())
for instr in s.footer._element.iter('{%s}instrText' % ns['w']):
    out.append('FOOT|' + instr.text.strip())
print('\n'.join(out))
)PY";

TEST_F(WordReport, PythonDocxReadsWhatWasWritten) {
  std::wstring error;
  const std::string path = dir.file("report.docx");
  ASSERT_EQ(WriteDocx(doc, path, false, &error), 0) << zeqx::WideToUtf8(error);
  std::string out;
  ASSERT_EQ(RunPython(kReadReport, ShellQuote(path), &out), 0) << out;
  for (const char* expected : {
           "P|Heading 1|计算报告|None",
           " R|Red text|宋体|12.0|FF0000|None|None",
           " R|2|None|None|None|True|False",
           " R|3|None|None|None|False|True",
           " I|56.70|28.35",
           "P|Normal|Result: 42|JUSTIFY (3)",
           "B|result",
           "B|figure",
           "P|Heading 2|结果|JUSTIFY (3)",
           "S|595.2|841.9",
           "T|3|4",
           " TR|r1c1\nr1c2|r1c1\nr1c2|r1c3|r1c4",
           " TR|r2c1|r2c2|r2c3\nr3c3|r2c4",
           " TR|r3c1|r3c2|r2c3\nr3c3|",
           " SHD|FFFF00",
           " BRD|double|single",
           "IMG|48.0|24.0",
           "F|TOC \\c \"图表\" \\z",
           "F|TOC \\o \"1-3\" \\z",
           "FOOT|PAGE",
       })
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n---\n" << out;
  EXPECT_EQ(out.find("P|Caption|"), out.rfind("P|Caption|"));
  // The indexes' entries, with the pages of the pagination rule.
  EXPECT_NE(out.find("P|toc 1|计算报告\t1"), std::string::npos) << out;
  EXPECT_NE(out.find("|图表 1 示意图\t"), std::string::npos) << out;
  // The package is well-formed XML throughout.
  EXPECT_EQ(zeqx_test::Run("cd " + ShellQuote(dir.path()) + " && mkdir x && cd x && unzip -q ../report.docx && xmllint --noout word/*.xml '[Content_Types].xml' word/_rels/*.rels"), 0);
}

TEST_F(WordReport, TheEngineReadsBackWhatItWrote) {
  std::wstring error;
  const std::string path = dir.file("report.docx");
  ASSERT_EQ(WriteDocx(doc, path, false, &error), 0);
  Document back;
  ASSERT_TRUE(ReadDocx(path, back, &error)) << zeqx::WideToUtf8(error);
  EXPECT_EQ(back.Text(0, back.Length()), doc.Text(0, doc.Length()));
  EXPECT_EQ(back.BookmarkNames(), doc.BookmarkNames());
  EXPECT_EQ(back.Text(back.Bookmark(L"result")->start, back.Bookmark(L"result")->end), L"42");
  EXPECT_EQ(back.ParagraphFormatAt(0).styleId, L"");  // the index field comes first
  ASSERT_EQ(back.Tables().size(), 1u);
  const Table& t = *back.Tables()[0];
  EXPECT_EQ(t.rows[0].cells[0].gridSpan, 2);
  EXPECT_EQ(t.rows[1].cells[2].vMerge, VMerge::Restart);
  EXPECT_EQ(t.rows[0].cells[0].shadingRgb, "FFFF00");
  EXPECT_EQ(t.outsideLineStyle, 7);
  ASSERT_EQ(back.InlinePictures(0, back.Length()).size(), 2u);
  EXPECT_EQ(back.InlinePictures(0, back.Length())[1]->altText, L"示意图");
  EXPECT_NEAR(back.InlinePictures(0, back.Length())[0]->widthPt, 48.0, 0.01);
  EXPECT_EQ(back.Indexes(true).size(), 1u);
  EXPECT_EQ(back.Indexes(false).size(), 1u);
  EXPECT_EQ(back.Styles().FindById(L"Heading1")->nameLocal, L"标题 1");
  EXPECT_NEAR(back.GetSection().page.width, 595.24, 0.1);
  EXPECT_EQ(back.GetSection().page.paperSize, kPaperA4);
  // Written again, the file holds the same: nothing doubles (media, footers).
  const std::string again = dir.file("again.docx");
  ASSERT_EQ(WriteDocx(back, again, false, &error), 0);
  std::string out1, out2;
  ASSERT_EQ(RunPython(kReadReport, ShellQuote(path), &out1), 0);
  ASSERT_EQ(RunPython(kReadReport, ShellQuote(again), &out2), 0) << out2;
  EXPECT_EQ(out1, out2);
  std::string list;
  zeqx_test::Run("unzip -l " + ShellQuote(again) + " | grep -c -E 'media/|footer'", &list);
  EXPECT_EQ(list, "3\n");
}

TEST(WordDocx, TemplateOnlyForTemplateNames) {
  TempDir dir;
  Document doc;
  std::wstring error;
  for (auto [name, type] : {std::pair<const char*, const char*>{"a.dotx", "template.main+xml"},
                            {"b.DOT", "template.main+xml"},
                            {"c.docx", "document.main+xml"},
                            {"d.doc", "document.main+xml"}}) {
    ASSERT_EQ(WriteDocx(doc, dir.file(name), IsTemplateName(name), &error), 0);
    std::string types;
    zeqx_test::Run("unzip -p " + ShellQuote(dir.file(name)) + " '\\[Content_Types\\].xml'", &types);
    EXPECT_NE(types.find(std::string("wordprocessingml.") + type), std::string::npos) << name << types;
  }
}

TEST(WordDocx, OpensWhatPythonDocxAndLibreOfficeMake) {
  TempDir dir;
  const char* make = R"PY(
import sys, docx
from docx.shared import Pt
d = docx.Document()
d.add_heading('Made by python-docx', 1)
p = d.add_paragraph('plain and ')
p.add_run('bold').bold = True
t = d.add_table(rows=2, cols=2)
t.cell(0, 0).text = 'a'
t.cell(1, 1).text = 'd'
d.add_paragraph('end')
d.save(sys.argv[1] + '/made.docx')
)PY";
  ASSERT_EQ(RunPython(make, ShellQuote(dir.path())), 0);
  Document made;
  std::wstring error;
  ASSERT_TRUE(ReadDocx(dir.file("made.docx"), made, &error)) << zeqx::WideToUtf8(error);
  EXPECT_EQ(made.Text(0, made.Length()), L"Made by python-docx\rplain and bold\ra\a\a\a\ad\a\aend\r");
  EXPECT_EQ(made.ParagraphFormatAt(0).styleId, L"Heading1");
  EXPECT_EQ(made.Styles().FindById(L"Heading1")->nameLocal, L"标题 1");
  EXPECT_TRUE(made.FormatAt(30, 31).bold);
  EXPECT_FALSE(made.FormatAt(29, 30).bold);
  // What the engine keeps of it comes back for python-docx.
  Selection sel(made);
  sel.EndKey(kUnitStory, 0);
  sel.TypeText(L" more");
  ASSERT_EQ(WriteDocx(made, dir.file("made2.docx"), false, &error), 0);
  std::string out;
  ASSERT_EQ(RunPython("import sys, docx\nd = docx.Document(sys.argv[1])\n"
                      "print([p.text for p in d.paragraphs], d.paragraphs[0].style.name, len(d.tables))",
                      ShellQuote(dir.file("made2.docx")), &out), 0) << out;
  EXPECT_EQ(out, "['Made by python-docx', 'plain and bold', 'end more'] Heading 1 1\n") << out;

  // LibreOffice's own docx of the same document opens too.
  if (zeqx_test::Run("command -v soffice >/dev/null") != 0) GTEST_SKIP() << "LibreOffice is not installed";
  ASSERT_EQ(zeqx_test::Run("cd " + ShellQuote(dir.path()) + " && mkdir lo && HOME=" + ShellQuote(dir.path()) +
                " soffice --headless --convert-to odt --outdir lo made.docx >/dev/null 2>&1 && HOME=" +
                ShellQuote(dir.path()) + " soffice --headless --convert-to docx --outdir lo2 lo/made.odt >/dev/null 2>&1"),
            0);
  Document converted;
  ASSERT_TRUE(ReadDocx(dir.file("lo2/made.docx"), converted, &error)) << zeqx::WideToUtf8(error);
  const std::wstring text = converted.Text(0, converted.Length());
  EXPECT_NE(text.find(L"Made by python-docx\rplain and bold\r"), std::wstring::npos);
  EXPECT_EQ(converted.Tables().size(), 1u);
}

TEST(WordDocx, FilesThatAreNotDocumentsAreRefused) {
  TempDir dir;
  WriteFile(dir.file("text.docx"), "just text");
  zeqx_test::Run("cd " + ShellQuote(dir.path()) + " && echo x > a.txt && zip -q other.zip a.txt");
  WriteFile(dir.file("broken.docx"), "");
  zeqx_test::Run("cd " + ShellQuote(dir.path()) + " && mkdir -p b/word && echo '<w:document' > b/word/document.xml && cd b && zip -q -r ../bad.docx word");
  for (const char* name : {"missing.docx", "text.docx", "other.zip", "broken.docx", "bad.docx"}) {
    Document doc;
    std::wstring error;
    EXPECT_FALSE(ReadDocx(dir.file(name), doc, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_EQ(doc.Text(0, doc.Length()), L"\r") << name;
  }
}

TEST(WordDocx, ASaveThatFailsLeavesTheOldFile) {
  TempDir dir;
  Document doc;
  std::wstring error;
  const std::string path = dir.file("locked.docx");
  WriteFile(path, "old");
  zeqx_test::Run("chmod 444 " + ShellQuote(path));
  EXPECT_NE(WriteDocx(doc, path, false, &error), 0);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_NE(WriteDocx(doc, dir.file("no/such/folder.docx"), false, &error), 0);
}

}  // namespace

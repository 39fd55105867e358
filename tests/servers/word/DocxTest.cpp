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
  // gtest runs this on a fresh fixture before each test, so the tests below start from the same
  // unwritten document. Paragraphs are typed one after another at the story's end and formatted at
  // once, while the selection still covers them. The indexes go in last because they are placed at
  // position 0 and push everything typed before them further along.
  void SetUp() override {
    // 96 by 48 pixels at 144 dots per inch give 96 / 144 * 72 = 48 pt by 24 pt, the size the tests
    // look for after reading the file.
    ASSERT_TRUE(WriteTestImages(dir.path(), 96, 48, 144));
    Selection sel(doc);
    // Text goes in at the story's end, whatever was selected before. Afterwards the selection
    // covers just the typed text, which is why the steps below can pass sel.Start() and sel.End()
    // to style, indent or bookmark it.
    auto type = [&](const std::wstring& text) {
      sel.EndKey(kUnitStory, 0);
      sel.TypeText(text);
    };
    type(L"计算报告");
    doc.ApplyStyle(sel.Start(), sel.End(), L"标题 1");
    // The break is typed after the style was applied, so the heading style covers the title alone.
    // A paragraph begun at a heading's end is body text again.
    type(L"\n");
    type(L"Red text H2O m3");
    // The offsets below count from here. "Red text" fills 0 to 7, the 2 of "H2O" is at 10 and the
    // 3 of "m3" is at 14, so the ranges +0..+8, +10..+11 and +14..+15 each cut a run of their own
    // for the reader to report.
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
    // Docx stores indents in twentieths of a point. 56.7 pt is 1134 of them and 28.35 pt is 567,
    // both whole, so the values come back without rounding.
    ParagraphChange indent;
    indent.alignment = kAlignJustify;
    indent.leftIndent = 56.7f;
    indent.firstLineIndent = 28.35f;
    doc.ApplyParagraph(sel.Start(), sel.End(), indent);
    // The paragraph begun here takes over the alignment just set. That is why the tests expect
    // "Result: 42" to be justified, and the level 2 heading too, since applying a style leaves the
    // paragraph's own alignment in place.
    type(L"\n");
    type(L"Result: ");
    sel.EndKey(kUnitStory, 0);
    // Typed apart from its label, so the selection and the bookmark made from it cover "42" and
    // not "Result: 42".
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
    // The cells are filled before the merges, while rows and columns still form a plain 3 by 4
    // grid. A merge keeps the texts of the cells it joins as separate paragraphs, which the
    // expected "r1c1\nr1c2" relies on.
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c) {
        long s, e;
        // Looked up anew for each cell, because the text put into one cell moves the positions of
        // those after it. The range leaves out the cell mark, so the replacement stays inside the
        // cell.
        ASSERT_TRUE(doc.CellRange(*table, r, c, &s, &e));
        doc.Replace(s, e, L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c));
      }
    // One merge across and one down, to exercise both ways a docx records them: this one becomes a
    // gridSpan of 2, the next a vMerge that starts in row 2 and continues in row 3. Rows 2 and 3
    // still have four cells here, so column 3 means the same in both.
    ASSERT_TRUE(doc.MergeCells(*table, 1, 1, 1, 2, &error)) << error;
    ASSERT_TRUE(doc.MergeCells(*table, 2, 3, 3, 3, &error)) << error;
    // The table is shared with the document, so settings made through this pointer end up in the
    // written file.
    table->CellAt(1, 1)->shadingRgb = ColorIndexToRgb(7);
    // In points. The reading script checks the width twice, once on the table's column and once on
    // a cell in it, so both places must be written.
    ASSERT_TRUE(table->SetColumnWidth(4, 72));
    table->CellAt(2, 1)->verticalAlignment = 1;
    // The row is given from 1 here but from 0 in python-docx: its t.cell(2, 1) is the second cell
    // of this row.
    ASSERT_TRUE(table->SetRowShading(3, ColorIndexToRgb(16)));
    // The two values differ so that a mix-up of outer and inner borders would show: 7 is read back
    // as "double" and 1 as "single".
    table->outsideLineStyle = 7;
    table->insideLineStyle = 1;
    long s, e;
    // A new lookup is needed after the merges. The cell that continues the vertical merge in row 3
    // still counts as a column, so the last cell of the row is still number 4.
    ASSERT_TRUE(doc.CellRange(*table, 3, 4, &s, &e));
    ASSERT_TRUE(doc.AddPicture(dir.file("pic.png"), s, e, &error)) << error;

    type(L"Figure at: ");
    sel.EndKey(kUnitStory, 0);
    // A collapsed bookmark that marks a place and no text. The picture is then put at the place
    // its anchor reports, the way a report template is filled in.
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
    // Both indexes are added at this one anchor, and the second lands after the first. The story
    // therefore begins with the table of figures, followed by the table of contents, followed by
    // the title.
    AnchorPtr at = doc.Track(0, 0);
    TocOptions figures;
    // With the heading styles switched off, the label alone selects the entries and the field
    // instruction becomes TOC \c with the label, without an \o switch.
    figures.caption = L"图表";
    figures.useHeadingStyles = false;
    doc.AddIndex(*at, TableOfFiguresInstruction(figures));
    TocOptions contents;
    // The upper level is left at its default of 1, which gives the \o "1-3" of the expected
    // instruction.
    contents.lowerHeadingLevel = 3;
    doc.AddIndex(*at, TableOfContentsInstruction(contents));
    // Centimetres turned into points at 0.03528 cm to the point: 21 cm gives 595.24 and 29.7 cm
    // gives 841.84. The file holds twentieths of a point, so small differences from these numbers
    // are to be expected after reading.
    doc.GetSection().page.SetWidth(21.0 / 0.03528);
    doc.GetSection().page.SetHeight(29.7 / 0.03528);
    doc.GetSection().footer.pageNumbers = true;
  }

  // Declared first and therefore destroyed last, after the document that was given pictures from
  // this folder.
  TempDir dir;
  Document doc;
  std::shared_ptr<Table> table;
};

// Prints one line for each fact about the file, with a prefix that tells its kind, such as P for a
// paragraph, R for a run or F for a field instruction. One test searches the output for given
// lines; another compares the outputs for two files as a whole, so nothing that may differ between
// two writings, such as a path, should be printed. In python-docx a merged cell turns up once for
// each grid position it covers, hence the repeated texts in the TR lines.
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
out.append(' W|%.1f|%.1f|%s' % (t.columns[3].width.pt, t.cell(1, 3).width.pt, t.cell(1, 0).vertical_alignment))
out.append(' RS|' + t.cell(2, 1)._tc.tcPr.find('w:shd', ns).get('{%s}fill' % ns['w']))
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
for st in d.styles:
    a = st.element.find('w:aliases', ns)
    if st.name in ('Normal', 'Heading 1', 'Caption', 'toc 1'):
        out.append('STY|%s|%s' % (st.name, a.get('{%s}val' % ns['w']) if a is not None else None))
print('\n'.join(out))
)PY";

TEST_F(WordReport, PythonDocxReadsWhatWasWritten) {
  std::wstring error;
  const std::string path = dir.file("report.docx");
  // Zero means success, and the text in error explains any other result. The false asks for a
  // plain document and not a template.
  ASSERT_EQ(WriteDocx(doc, path, false, &error), 0) << zeqx::WideToUtf8(error);
  std::string out;
  ASSERT_EQ(RunPython(kReadReport, ShellQuote(path), &out), 0) << out;
  // The lines are searched for one by one, so their order in the output is not checked. An entry
  // also matches as the beginning of a longer line, as "P|Heading 1|..." would with more text
  // after it.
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
           " W|72.0|72.0|CENTER (1)",
           " RS|C0C0C0",
           " BRD|double|single",
           "IMG|48.0|24.0",
           "F|TOC \\c \"图表\" \\z",
           "F|TOC \\o \"1-3\" \\z",
           "FOOT|PAGE",
           "STY|Normal|正文",
           "STY|Heading 1|标题 1",
           "STY|Caption|题注",
           "STY|toc 1|目录 1",
       })
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n---\n" << out;
  // The first and the last hit are the same, so no more than one body paragraph has the caption
  // style. An entry in the table of figures repeats the caption's text and must not take its style
  // as well.
  EXPECT_EQ(out.find("P|Caption|"), out.rfind("P|Caption|"));
  // The indexes' entries, with the pages of the pagination rule.
  EXPECT_NE(out.find("P|toc 1|计算报告\t1"), std::string::npos) << out;
  // The style name before the bar is left open. What counts is that the caption's text is followed
  // by a tab, which the caption paragraph itself does not have.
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
  // Equal text means equal positions too, because paragraph, cell and row marks are part of it.
  // The bookmark ranges compared below depend on that.
  EXPECT_EQ(back.Text(0, back.Length()), doc.Text(0, doc.Length()));
  EXPECT_EQ(back.BookmarkNames(), doc.BookmarkNames());
  EXPECT_EQ(back.Text(back.Bookmark(L"result")->start, back.Bookmark(L"result")->end), L"42");
  EXPECT_EQ(back.ParagraphFormatAt(0).styleId, L"");  // the index field comes first
  ASSERT_EQ(back.Tables().size(), 1u);
  const Table& t = *back.Tables()[0];
  // Cells are counted from 0 here, unlike in CellAt and MergeCells: rows[0].cells[0] is the cell
  // (1, 1) merged across, and rows[1].cells[2] is the cell (2, 3) that starts the merge down.
  EXPECT_EQ(t.rows[0].cells[0].gridSpan, 2);
  EXPECT_EQ(t.rows[1].cells[2].vMerge, VMerge::Restart);
  EXPECT_EQ(t.rows[0].cells[0].shadingRgb, "FFFF00");
  EXPECT_EQ(t.outsideLineStyle, 7);
  ASSERT_EQ(back.InlinePictures(0, back.Length()).size(), 2u);
  // Pictures are listed in document order. The one in the table cell comes first and has no text
  // set, so the described one is at index 1.
  EXPECT_EQ(back.InlinePictures(0, back.Length())[1]->altText, L"示意图");
  EXPECT_NEAR(back.InlinePictures(0, back.Length())[0]->widthPt, 48.0, 0.01);
  EXPECT_EQ(back.Indexes(true).size(), 1u);
  EXPECT_EQ(back.Indexes(false).size(), 1u);
  EXPECT_EQ(back.Styles().FindById(L"Heading1")->nameLocal, L"标题 1");
  // The tolerance leaves room for rounding to twentieths of a point, which can shift the width by
  // up to 0.025 pt. The paper must still be recognised as A4 after that shift.
  EXPECT_NEAR(back.GetSection().page.width, 595.24, 0.1);
  EXPECT_EQ(back.GetSection().page.paperSize, kPaperA4);
  // Written again, the file holds the same: nothing doubles (media, footers).
  const std::string again = dir.file("again.docx");
  // Writes the document that was read, not the one built in SetUp, so whatever the reader lost or
  // added shows up as a difference between the two outputs.
  ASSERT_EQ(WriteDocx(back, again, false, &error), 0);
  std::string out1, out2;
  ASSERT_EQ(RunPython(kReadReport, ShellQuote(path), &out1), 0);
  ASSERT_EQ(RunPython(kReadReport, ShellQuote(again), &out2), 0) << out2;
  EXPECT_EQ(out1, out2);
  std::string list;
  // Counts the package entries that lie in a media folder or have "footer" in their name. A writer
  // that kept the parts it had read and also wrote new ones for the same content would push the
  // count above three.
  zeqx_test::Run("unzip -l " + ShellQuote(again) + " | grep -c -E 'media/|footer'", &list);
  EXPECT_EQ(list, "3\n");
}

TEST_F(WordReport, LibreOfficeRendersItWithPicturesAndHeadings) {
  // Both programs are optional on a build machine, so the test is skipped without them and does
  // not fail.
  if (zeqx_test::Run("command -v soffice >/dev/null && command -v pdfimages >/dev/null") != 0)
    GTEST_SKIP() << "LibreOffice or poppler is not installed";
  std::wstring error;
  ASSERT_EQ(WriteDocx(doc, dir.file("report.docx"), false, &error), 0);
  // HOME points into the temporary folder so that LibreOffice creates its profile there and
  // neither uses nor changes the one of the user running the tests.
  const std::string in = "cd " + ShellQuote(dir.path()) + " && HOME=" + ShellQuote(dir.path()) + " ";
  ASSERT_EQ(zeqx_test::Run(in + "soffice --headless --convert-to pdf report.docx >/dev/null 2>&1"), 0);
  std::string images, text;
  // pdfimages prints two header lines before the list, so tail starts at the third and wc counts
  // one line per image. The exit code is that of wc, the last command in the pipe; a failure of
  // pdfimages would show as a wrong count.
  ASSERT_EQ(zeqx_test::Run(in + "pdfimages -list report.pdf | tail -n +3 | wc -l", &images), 0);
  EXPECT_EQ(images, "2\n");
  ASSERT_EQ(zeqx_test::Run(in + "pdftotext report.pdf -", &text), 0);
  // One text of each sort: two headings, a caption and the first text of a cell merged downwards.
  for (const char* heading : {"计算报告", "结果", "图表 1 示意图", "r2c3"})
    EXPECT_NE(text.find(heading), std::string::npos) << heading << "\n" << text;
}

// Every paragraph alignment and border line style that Word offers has an
// OOXML value of its own, so each comes back from the file as it went in.
TEST(WordDocx, EveryAlignmentAndLineStyleComesBack) {
  zeqx_test::TempDir dir;
  std::wstring error;
  // Nine alignments times eight line styles make 72 documents. The value 6 is not in the alignment
  // list.
  for (int alignment : {0, 1, 2, 3, 4, 5, 7, 8, 9}) {
    for (int lineStyle : {0, 1, 9, 10, 17, 18, 20, 24}) {
      Document doc;
      Selection sel(doc);
      // Leaves two paragraphs. The first gets the alignment and the table goes in at the end, so
      // that position 0 still belongs to the aligned paragraph after reading.
      sel.TypeText(L"x\n");
      ParagraphChange change;
      change.alignment = alignment;
      doc.ApplyParagraph(0, 1, change);
      std::shared_ptr<Table> table = doc.AddTable(doc.Length(), doc.Length(), 2, 2, &error);
      ASSERT_TRUE(table) << zeqx::WideToUtf8(error);
      table->outsideLineStyle = lineStyle;
      table->insideLineStyle = lineStyle;
      // The same name in every round, so each save after the first one also has to replace an
      // existing file.
      const std::string path = dir.file("styles.docx");
      ASSERT_EQ(WriteDocx(doc, path, false, &error), 0) << zeqx::WideToUtf8(error);
      Document back;
      ASSERT_TRUE(ReadDocx(path, back, &error)) << zeqx::WideToUtf8(error);
      EXPECT_EQ(back.ParagraphFormatAt(0).alignment, alignment);
      ASSERT_EQ(back.Tables().size(), 1u);
      EXPECT_EQ(back.Tables()[0]->outsideLineStyle, lineStyle) << alignment;
      EXPECT_EQ(back.Tables()[0]->insideLineStyle, lineStyle) << alignment;
    }
  }
}

TEST(WordDocx, TemplateOnlyForTemplateNames) {
  TempDir dir;
  Document doc;
  std::wstring error;
  // The ending alone decides, and case does not matter: "b.DOT" counts as a template name just
  // like "a.dotx". The old endings .dot and .doc still get docx content here, with the main
  // content type that goes with the name.
  for (auto [name, type] : {std::pair<const char*, const char*>{"a.dotx", "template.main+xml"},
                            {"b.DOT", "template.main+xml"},
                            {"c.docx", "document.main+xml"},
                            {"d.doc", "document.main+xml"}}) {
    ASSERT_EQ(WriteDocx(doc, dir.file(name), IsTemplateName(name), &error), 0);
    std::string types;
    // unzip reads square brackets in a member name as a character set, so they are escaped with
    // backslashes. The single quotes keep the shell from removing those.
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
  // The row "a", "" reads a\a, \a and the row mark \a; the row "", "d" reads \a, d\a and the row
  // mark \a. That puts four marks between the two letters. The table's cells take part in the text
  // just like the paragraphs around it.
  EXPECT_EQ(made.Text(0, made.Length()), L"Made by python-docx\rplain and bold\ra\a\a\a\ad\a\aend\r");
  EXPECT_EQ(made.ParagraphFormatAt(0).styleId, L"Heading1");
  // The local name is known to the model even for a file whose styles come from python-docx with
  // English names.
  EXPECT_EQ(made.Styles().FindById(L"Heading1")->nameLocal, L"标题 1");
  // The heading takes positions 0 to 18 and its mark 19, "plain and " takes 20 to 29, and "bold"
  // begins at 30. The two checks stand on either side of the point where the run changes.
  EXPECT_TRUE(made.FormatAt(30, 31).bold);
  EXPECT_FALSE(made.FormatAt(29, 30).bold);
  // What the engine keeps of it comes back for python-docx.
  Selection sel(made);
  sel.EndKey(kUnitStory, 0);
  sel.TypeText(L" more");
  ASSERT_EQ(WriteDocx(made, dir.file("made2.docx"), false, &error), 0);
  std::string out;
  // A table that takes its borders from its style gets none of its own.
  ASSERT_EQ(RunPython("import sys, docx\nd = docx.Document(sys.argv[1])\n"
                      "assert d.tables[0]._tbl.tblPr.find(docx.oxml.ns.qn('w:tblBorders')) is None\n"
                      "print([p.text for p in d.paragraphs], d.paragraphs[0].style.name, len(d.tables))",
                      ShellQuote(dir.file("made2.docx")), &out), 0) << out;
  // python-docx lists the paragraphs of the body here and not those in table cells, which is why
  // "a" and "d" are absent. The appended text continues the last paragraph, so no fourth one
  // appears.
  EXPECT_EQ(out, "['Made by python-docx', 'plain and bold', 'end more'] Heading 1 1\n") << out;

  // LibreOffice's own docx of the same document opens too.
  if (zeqx_test::Run("command -v soffice >/dev/null") != 0) GTEST_SKIP() << "LibreOffice is not installed";
  // The trip through odt makes LibreOffice write the docx from its own model. HOME is set twice
  // because such an assignment holds for the one command it stands before.
  ASSERT_EQ(zeqx_test::Run("cd " + ShellQuote(dir.path()) + " && mkdir lo && HOME=" + ShellQuote(dir.path()) +
                " soffice --headless --convert-to odt --outdir lo made.docx >/dev/null 2>&1 && HOME=" +
                ShellQuote(dir.path()) + " soffice --headless --convert-to docx --outdir lo2 lo/made.odt >/dev/null 2>&1"),
            0);
  Document converted;
  ASSERT_TRUE(ReadDocx(dir.file("lo2/made.docx"), converted, &error)) << zeqx::WideToUtf8(error);
  const std::wstring text = converted.Text(0, converted.Length());
  // The comparison stops before the table, since the conversion may arrange later parts
  // differently; for the table its presence is enough.
  EXPECT_NE(text.find(L"Made by python-docx\rplain and bold\r"), std::wstring::npos);
  EXPECT_EQ(converted.Tables().size(), 1u);
}

// A template as Word makes one, with what the model does not hold: anchored
// shapes, a header, numbering, a hyperlink, a content control, a footer.
const char* kMakeTemplate = R"PY(
import sys, zipfile
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"'
def anchor(name, rid, id):
    return ('<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="1" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
            '<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="page"><wp:posOffset>0</wp:posOffset></wp:positionH>'
            '<wp:positionV relativeFrom="page"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx="127000" cy="127000"/>'
            '<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/><wp:docPr id="%d" name="%s"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="x"/><pic:cNvPicPr/></pic:nvPicPr>'
            '<pic:blipFill><a:blip r:embed="%s"/></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="127000" cy="127000"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic>'
            '</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>') % (id, name, rid)
doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s><w:body>' % W
       + '<w:p><w:pPr><w:spacing w:after="120"/><w:ind w:left="240" w:right="480" w:firstLineChars="200" w:firstLine="420"/><w:jc w:val="center"/></w:pPr>' + anchor('Logo', 'rId5', 1) + anchor('Stamp', 'rId6', 2)
       + '<w:bookmarkStart w:id="0" w:name="_GoBack"/><w:bookmarkEnd w:id="0"/><w:bookmarkStart w:id="1" w:name="head"/>'
       + '<w:r><w:rPr><w:rFonts w:ascii="Arial" w:eastAsia="黑体"/><w:i/><w:sz w:val="28"/></w:rPr><w:t>Template head</w:t></w:r><w:bookmarkEnd w:id="1"/></w:p>'
       + '<w:p><w:hyperlink r:id="rId11"><w:r><w:t>a link</w:t></w:r></w:hyperlink><w:r><w:t> after</w:t></w:r></w:p>'
       + '<w:sdt><w:sdtContent><w:p><w:r><w:t>controlled</w:t></w:r></w:p></w:sdtContent></w:sdt>'
       + '<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r></w:p>'
       + '<w:tbl><w:tblPr><w:tblBorders><w:top w:val="single" w:sz="12" w:space="0" w:color="FF0000"/><w:insideH w:val="dotted" w:sz="4" w:space="0" w:color="00FF00"/></w:tblBorders></w:tblPr>'
       + '<w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:shd w:val="pct25" w:color="0000FF" w:fill="FFFF00"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>'
       + '<w:sectPr><w:headerReference w:type="default" r:id="rId9"/><w:footerReference w:type="default" r:id="rId8"/>'
       + '<w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/><w:pgMar w:top="1000" w:right="1000" w:bottom="1000" w:left="1000" w:header="500" w:footer="500" w:gutter="0"/><w:cols w:space="425"/></w:sectPr>'
       + '</w:body></w:document>')
png = open(sys.argv[2], 'rb').read()
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + '<Relationship Id="rId5" Type="%simage" Target="media/logo.png"/>' % R
        + '<Relationship Id="rId6" Type="%simage" Target="media/stamp.png"/>' % R
        + '<Relationship Id="rId8" Type="%sfooter" Target="footer1.xml"/>' % R
        + '<Relationship Id="rId9" Type="%sheader" Target="header1.xml"/>' % R
        + '<Relationship Id="rId10" Type="%snumbering" Target="numbering.xml"/>' % R
        + '<Relationship Id="rId11" Type="%shyperlink" Target="http://example.com/" TargetMode="External"/>' % R
        + '<Relationship Id="rId12" Type="%sstyles" Target="styles.xml"/></Relationships>' % R)
T = 'application/vnd.openxmlformats-officedocument.wordprocessingml.'
types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
         '<Override PartName="/word/document.xml" ContentType="%stemplate.main+xml"/><Override PartName="/word/footer1.xml" ContentType="%sfooter+xml"/>'
         '<Override PartName="/word/header1.xml" ContentType="%sheader+xml"/><Override PartName="/word/numbering.xml" ContentType="%snumbering+xml"/>'
         '<Override PartName="/word/styles.xml" ContentType="%sstyles+xml"/></Types>') % (T, T, T, T, T)
styles = ('<?xml version="1.0" encoding="UTF-8"?><w:styles %s><w:docDefaults/><w:style w:type="paragraph" w:default="1" w:styleId="a"><w:name w:val="Normal"/></w:style>'
          '<w:style w:type="paragraph" w:styleId="1"><w:name w:val="heading 1"/><w:basedOn w:val="a"/><w:next w:val="a"/><w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style>'
          '<w:style w:type="paragraph" w:customStyle="1" w:styleId="Mine"><w:name w:val="Report Body"/><w:aliases w:val="报告正文"/></w:style></w:styles>') % W
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('[Content_Types].xml', types)
    z.writestr('_rels/.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%sofficeDocument" Target="word/document.xml"/></Relationships>' % R)
    z.writestr('word/document.xml', doc)
    z.writestr('word/_rels/document.xml.rels', rels)
    z.writestr('word/styles.xml', styles)
    z.writestr('word/footer1.xml', '<?xml version="1.0" encoding="UTF-8"?><w:ftr %s><w:p><w:r><w:t>Footer text</w:t></w:r></w:p></w:ftr>' % W)
    z.writestr('word/header1.xml', '<?xml version="1.0" encoding="UTF-8"?><w:hdr %s><w:p><w:r><w:t>Header text</w:t></w:r></w:p></w:hdr>' % W)
    z.writestr('word/numbering.xml', '<?xml version="1.0" encoding="UTF-8"?><w:numbering %s><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/><w:lvlText w:val="%%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>' % W)
    z.writestr('word/media/logo.png', png)
    z.writestr('word/media/stamp.png', png)
)PY";

TEST(WordDocx, WhatTheModelDoesNotHoldIsWrittenBack) {
  TempDir dir;
  ASSERT_TRUE(WriteTestImages(dir.path(), 4, 4, 96));
  ASSERT_EQ(RunPython(kMakeTemplate, ShellQuote(dir.file("report.dotx")) + " " + ShellQuote(dir.file("pic.png"))), 0);
  Document doc;
  std::wstring error;
  // A template opens like any other document; being one matters again when a file is written.
  ASSERT_TRUE(ReadDocx(dir.file("report.dotx"), doc, &error)) << zeqx::WideToUtf8(error);
  ASSERT_EQ(doc.Shapes().size(), 2u);
  EXPECT_EQ(doc.Shapes()[0].name, L"Logo");
  EXPECT_TRUE(doc.DeleteShape(L"Logo"));
  EXPECT_FALSE(doc.DeleteShape(L"Logo"));
  // The hyperlink's text and the content control take no positions in the story, though both must
  // be in the file that is written later. The final mark is a paragraph of its own after the
  // table, which the template does not have between the table and the section settings.
  EXPECT_EQ(doc.Text(0, doc.Length()), L"Template head\r after\ritem\r\a\a\r");
  EXPECT_EQ(doc.Tables()[0]->insideLineStyle, 2);
  EXPECT_EQ(doc.Tables()[0]->rows[0].cells[0].shadingRgb, "FFFF00");
  // Changes the fill of a cell whose shading also has a pattern and a pattern colour. The script
  // below expects pct25 and 0000FF to remain and just the fill to become 00FF00.
  doc.Tables()[0]->rows[0].cells[0].shadingRgb = ColorIndexToRgb(4);
  EXPECT_EQ(doc.ParagraphFormatAt(0).alignment, kAlignCenter);
  // 240 twentieths of a point are 12 pt, and the first line's 420 are 21 pt. The template also
  // gives that indent in characters, and the value in points is the one that is read.
  EXPECT_FLOAT_EQ(doc.ParagraphFormatAt(0).leftIndent, 12);
  EXPECT_FLOAT_EQ(doc.ParagraphFormatAt(0).firstLineIndent, 21);
  ParagraphChange hanging;
  // A negative first line indent is written as a hanging one: -10 pt becomes w:hanging="200". The
  // old firstLine and firstLineChars have to go with it, while the right indent, which was read
  // from the file, stays at 480.
  hanging.firstLineIndent = -10;
  doc.ApplyParagraph(0, 0, hanging);
  EXPECT_EQ(doc.BookmarkNames(), std::vector<std::wstring>{L"head"});  // hidden ones are not listed
  EXPECT_EQ(doc.BookmarkNames(true), (std::vector<std::wstring>{L"_GoBack", L"head"}));
  EXPECT_EQ(doc.Text(doc.Bookmark(L"head")->start, doc.Bookmark(L"head")->end), L"Template head");
  EXPECT_EQ(doc.GetSection().page.orientation, kLandscape);
  // This file calls its styles "a" and "1" and not "Normal" and "Heading1". Code that needs a
  // heading must therefore go through the name, as ApplyStyle does below, and not assume an id.
  EXPECT_EQ(doc.Styles().FindById(L"1")->nameLocal, L"标题 1");
  EXPECT_EQ(doc.Styles().FindByName(L"报告正文")->id, L"Mine");
  EXPECT_TRUE(doc.ApplyStyle(0, 0, L"标题 1"));
  EXPECT_EQ(doc.ParagraphFormatAt(0).styleId, L"1");
  Selection sel(doc);
  sel.EndKey(kUnitStory, 0);
  sel.TypeText(L"\nadded");
  // The selection covers "\nadded", so its end lies in the new last paragraph. The style has to be
  // added to the file's styles, or the paragraph would name an id that is defined nowhere; the
  // script checks this by comparing the used ids with the defined ones.
  ASSERT_TRUE(doc.ApplyStyle(sel.End(), sel.End(), L"题注"));  // a built-in the file lacks
  // The template already has a footer with text. The page number joins it, so the result reads
  // "Footer text1" with a PAGE field.
  doc.GetSection().footer.pageNumbers = true;
  AnchorPtr start = doc.Track(0, 0);
  doc.AddIndex(*start, TableOfContentsInstruction(TocOptions{}));
  const std::string out = dir.file("report.docx");
  ASSERT_EQ(WriteDocx(doc, out, false, &error), 0) << zeqx::WideToUtf8(error);
  // A failing assert ends Python with a nonzero code and names what is missing, so the exit code
  // covers the checks on the raw XML. The line printed at the end is compared in C++.
  const char* check = R"PY(
import sys, zipfile, docx
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
for part in ('word/header1.xml', 'word/numbering.xml', 'word/media/stamp.png'):
    assert part in names, part
body = z.read('word/document.xml').decode()
assert 'Stamp' in body and 'Logo' not in body, 'shapes'
assert 'w:ascii="Arial" w:eastAsia="黑体"' in body, 'fonts per script'
assert '<w:ind w:right="480" w:left="240" w:hanging="200"/>' in body, 'indents'
assert '<w:shd w:val="pct25" w:color="0000FF" w:fill="00FF00"/>' in body, 'shading pattern'
assert 'w:color="FF0000"' in body and 'w:color="00FF00"' in body, 'borders as read'
assert 'w:name="_GoBack"' in body and 'w:name="head"' in body, 'bookmarks'
assert 'a link' in body and 'w:sdt' in body and 'w:numId' in body and 'w:i/' in body and 'w:spacing' in body, 'kept'
rels = z.read('word/_rels/document.xml.rels').decode()
assert 'rId6' in rels and 'header1.xml' in rels and 'http://example.com/' in rels, 'rels'
import re
ids = set(re.findall(r'w:styleId="([^"]+)"', z.read('word/styles.xml').decode()))
used = set(re.findall(r'w:pStyle w:val="([^"]+)"', body + z.read('word/footer1.xml').decode()))
assert used <= ids, used - ids
assert 'TOC \\o' in body, 'toc'
d = docx.Document(sys.argv[1])
s = d.sections[0]
footer = ''.join(x.text for x in s.footer._element.iter('{http://schemas.openxmlformats.org/wordprocessingml/2006/main}t'))
instr = [x.text.strip() for x in s.footer._element.iter('{http://schemas.openxmlformats.org/wordprocessingml/2006/main}instrText')]
print(s.header.paragraphs[0].text, footer, instr, [p.text for p in d.paragraphs],
      [p.style.name for p in d.paragraphs], s.orientation)
)PY";
  std::string result;
  ASSERT_EQ(RunPython(check, ShellQuote(out), &result), 0) << result;
  // The whole output is compared, so a paragraph too many fails as well. The empty string in the
  // list is the paragraph after the table, and the first entry is the one line of the new table of
  // contents.
  EXPECT_EQ(result,
            // python-docx leaves out hyperlink text and content controls; the checks above find them
            "Header text Footer text1 ['PAGE'] ['Template head\\t1', 'Template head', ' after', 'item', '', 'added'] "
            "['toc 1', 'Heading 1', 'Normal', 'Normal', 'Normal', 'Caption'] LANDSCAPE (1)\n");
  // The quotes keep the shell from taking the brackets in the file name as a pattern.
  EXPECT_EQ(zeqx_test::Run("cd " + ShellQuote(dir.path()) + " && mkdir x && cd x && unzip -q ../report.docx && "
                           "xmllint --noout word/*.xml '[Content_Types].xml' word/_rels/*.rels"),
            0);
}

TEST(WordDocx, FilesThatAreNotDocumentsAreRefused) {
  TempDir dir;
  // Six ways to fail: no file, plain text, a zip without word/document.xml, a file of zero bytes,
  // XML that breaks off inside a tag, and sound XML whose root is not a Word document.
  WriteFile(dir.file("text.docx"), "just text");
  zeqx_test::Run("cd " + ShellQuote(dir.path()) + " && echo x > a.txt && zip -q other.zip a.txt");
  WriteFile(dir.file("broken.docx"), "");
  // Holds word/document.xml and nothing else. A package with that single part can be read, as the
  // test with the deeply nested tables shows, so the refusal here has to come from the root
  // element.
  zeqx_test::Run("cd " + ShellQuote(dir.path()) + " && mkdir -p e/word && echo '<x/>' > e/word/document.xml && cd e && zip -q -r ../empty.docx word");
  zeqx_test::Run("cd " + ShellQuote(dir.path()) + " && mkdir -p b/word && echo '<w:document' > b/word/document.xml && cd b && zip -q -r ../bad.docx word");
  for (const char* name : {"missing.docx", "text.docx", "other.zip", "broken.docx", "bad.docx", "empty.docx"}) {
    Document doc;
    std::wstring error;
    EXPECT_FALSE(ReadDocx(dir.file(name), doc, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    // A failed read leaves the new document as it was: a single paragraph mark, with nothing half
    // read in it.
    EXPECT_EQ(doc.Text(0, doc.Length()), L"\r") << name;
  }
}

// InsertFile of a docx brings its story and styles; kept XML that points at
// the other package's relationships (its shapes, its hyperlink) is left out
// rather than left pointing at nothing.
TEST(WordDocx, InsertingADocumentBringsItsStory) {
  TempDir dir;
  ASSERT_TRUE(WriteTestImages(dir.path(), 4, 4, 96));
  ASSERT_EQ(RunPython(kMakeTemplate, ShellQuote(dir.file("part.docx")) + " " + ShellQuote(dir.file("pic.png"))), 0);
  Document doc;
  Selection sel(doc);
  // The inserted story begins in the paragraph where the selection stands, so "Before " and
  // "Template head" end up on one line.
  sel.TypeText(L"Before ");
  sel.EndKey(kUnitStory, 0);
  std::wstring error;
  ASSERT_TRUE(sel.InsertFile(dir.file("part.docx"), &error)) << zeqx::WideToUtf8(error);
  EXPECT_EQ(doc.Text(0, doc.Length()), L"Before Template head\ra link after\ritem\r\a\a\r");  // the link's text, not its target
  // The selection ends up behind the inserted story, ready for more typing.
  EXPECT_EQ(sel.Start(), doc.StoryEnd());
  EXPECT_TRUE(doc.Shapes().empty());
  EXPECT_NE(doc.Styles().FindById(L"Mine"), nullptr);
  ASSERT_EQ(WriteDocx(doc, dir.file("out.docx"), false, &error), 0);
  std::string out;
  ASSERT_EQ(RunPython("import sys, docx\nprint([p.text for p in docx.Document(sys.argv[1]).paragraphs])",
                      ShellQuote(dir.file("out.docx")), &out), 0) << out;
  // The link's text is now an ordinary run, so python-docx reports it here, although it left it
  // out for the template that was written back with its hyperlink.
  EXPECT_EQ(out, "['Before Template head', 'a link after', 'item', '']\n");
}

// Malformed structure is read safely: tables nested beyond Word's depth are
// kept as XML, a table without rows is kept, spans are capped.
TEST(WordDocx, HostileStructureIsReadSafely) {
  TempDir dir;
  const char* make = R"PY(
import sys, zipfile
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
deep = '<w:tbl><w:tr><w:tc>' * 20000 + '<w:p/>' + '</w:tc></w:tr></w:tbl>' * 20000
body = ('<w:tbl><w:tblGrid/></w:tbl>' + '<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val="2147483647"/></w:tcPr><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
        + deep + '<w:p><w:r><w:t>end</w:t></w:r></w:p>')
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('word/document.xml', '<w:document %s><w:body>%s</w:body></w:document>' % (W, body))
)PY";
  ASSERT_EQ(RunPython(make, ShellQuote(dir.file("hostile.docx"))), 0);
  Document doc;
  std::wstring error;
  // The package has no content types, relationships or styles, so the reader must manage with the
  // document part alone. The nesting is 20000 levels deep; a reader that called itself once per
  // level would risk running out of stack.
  ASSERT_TRUE(ReadDocx(dir.file("hostile.docx"), doc, &error)) << zeqx::WideToUtf8(error);
  const std::wstring text = doc.Text(0, doc.Length());
  // The text starts with the second table, so the one without rows takes no positions. It is not
  // in Tables() either, as index 0 is the table with the huge span.
  EXPECT_EQ(text.substr(0, 3), L"x\a\a");
  EXPECT_EQ(text.substr(text.size() - 4), L"end\r");
  EXPECT_EQ(doc.Tables()[0]->rows[0].cells[0].gridSpan, 63);
  // Writing has to cope with the same depth, since the nested tables that were kept as XML go out
  // again.
  ASSERT_EQ(WriteDocx(doc, dir.file("out.docx"), false, &error), 0);
}

TEST(WordDocx, ASaveThatFailsLeavesTheOldFile) {
  TempDir dir;
  Document doc;
  std::wstring error;
  const std::string path = dir.file("locked.docx");
  // The content is no docx, so the last check can tell the old file from a new one by three
  // letters.
  WriteFile(path, "old");
  // On POSIX systems, replacing a file by renaming another over it depends on the rights of the
  // folder and not on those of the file. A writer that works through a temporary file must
  // therefore respect the target's own mode for this test to hold.
  zeqx_test::Run("chmod 444 " + ShellQuote(path));
  EXPECT_NE(WriteDocx(doc, path, false, &error), 0);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(path), "old");
  // Folders that do not exist are not created on the way; the save reports a failure.
  EXPECT_NE(WriteDocx(doc, dir.file("no/such/folder.docx"), false, &error), 0);
}

}  // namespace

// CKTWordCal's tables, pictures and indexes: a 3 x 4 table written, merged,
// shaded and bordered, cells looked up under guard, FillTable's reach,
// pictures in a cell, at the end and at a bookmark, shapes deleted, both
// indexes and the page numbers; checked in the journal and in the docx.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/mfc/Exceptions.h"
#include "platform/base/TextCodec.h"
#include "tests/reports/word/WordFixture.h"

namespace word_test {
namespace {

// Each test begins with a hidden Word and one empty document, both held by m_word, and an empty
// table holder. Saved ends the usual pattern: drive the writer under Record, check the calls, then
// save and let python-docx say what the file holds.
class WordTables : public WordTest {
 protected:
  void SetUp() override {
    // The base comes first: it takes the thread into COM and catches the message boxes that Run
    // may show.
    WordTest::SetUp();
    InstallWord();
    ASSERT_EQ(m_word.Run(0), 1);
    ASSERT_EQ(m_word.CreateDocument(L""), 1);
  }
  void TearDown() override {
    // Word is closed before the base gives back its COM count, the reverse of the order in SetUp.
    m_word.Close(1);
    WordTest::TearDown();
  }
  // A save to the name of an open document is refused, so a test that saves twice needs two names.
  // The save is only expected, not asserted, because an ASSERT cannot leave a function that
  // returns a value.
  std::string Saved(const char* name, const std::string& script) {
    EXPECT_EQ(m_word.SaveDocument(Path(name).c_str()), 1);
    return Python(script, File(name));
  }
  // "(row,column) " for each Table.Cell call.
  static std::wstring CellsLookedUp(const Entries& calls) {
    std::wstring cells;
    for (const Entry* cell : Calls(calls, L"Table.Cell")) {
      cells += L"(" + cell->args.at(0).value + L"," + cell->args.at(1).value + L") ";
    }
    return cells;
  }

  CKTWordCal m_word;
  // WriteTable puts the new table into this holder in place of the one before, so the cell calls
  // reach the table written last.
  KTWord::Table m_table;
};

TEST_F(WordTables, ATableIsAddedAtTheEndIntoTheHostsHolder) {
  ASSERT_EQ(m_word.WriteTable(2, 2, m_table), 1);
  // The bare pointer is kept only for the comparison below and holds no reference.
  const LPDISPATCH first = m_table.m_lpDispatch;
  // The selection leaves the first table, so that the second is added after it and not inside one
  // of its cells.
  m_word.MoveSelectionMarkEnd();
  const Entries calls = Record([&] { EXPECT_EQ(m_word.WriteTable(3, 4, m_table), 1); });
  const Entry* add = FirstCall(calls, L"Tables.Add");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(Describe(*add), L"VT_DISPATCH (object), VT_I4 3, VT_I4 4, VT_I4 2, VT_I4 2");
  // The range and the two counts go as they are; only the two optional arguments at the end travel
  // as variants by reference.
  const VARTYPE passed[] = {VT_DISPATCH, VT_I4, VT_I4, VT_BYREF | VT_VARIANT, VT_BYREF | VT_VARIANT};
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(add->args.at(k).passed, passed[k]) << k;
  EXPECT_NE(m_table.m_lpDispatch, first);
  // Cell (3, 4) is the last of the second table, and the script prints the last cell of each:
  // nothing for the first table, this text for the second.
  EXPECT_EQ(m_word.WriteTableCellText(m_table, 3, 4, L"%s", L"末"), 1);
  const std::string grid = Saved("tables.docx", R"(
import sys, docx
for t in docx.Document(sys.argv[1]).tables:
    print(len(t.rows), len(t.columns), t.cell(len(t.rows) - 1, len(t.columns) - 1).text)
)");
  EXPECT_EQ(grid, "2 2 \n3 4 末\n");
}

// Text for a cell is formatted first and the cell is looked up afterwards. A missing cell is an
// ordinary answer of 0 here, not an exception, and leaves the table as it was.
TEST_F(WordTables, CellTextIsWrittenWholeAndAMissingCellAnswersZero) {
  ASSERT_EQ(m_word.WriteTable(3, 4, m_table), 1);
  // 5000 characters are more than the shared text buffer holds, so this case tells the buffer's
  // limit from what reaches Word.
  const std::wstring long5000(5000, L'数');
  struct {
    const char* name;
    long row, column;
    std::wstring text;
    int result;
  } cases[] = {
      {"a cell", 2, 3, L"7.50", 1},
      {"a long text, whole", 1, 1, long5000, 1},
      {"a row beyond", 5, 1, L"x", 0},
      {"a column beyond", 1, 9, L"x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Entries calls =
        Record([&] { EXPECT_EQ(m_word.WriteTableCellText(m_table, c.row, c.column, L"%s", c.text.c_str()), c.result); });
    // The buffer keeps at most 4095 characters, yet Range.Text below receives all 5000. It is also
    // filled for the two missing cells: it holds "x" although the call answers 0.
    EXPECT_EQ(std::wstring(g_wordCellTextBuffer), c.text.substr(0, 4095));
    const Entry* text = FirstCall(calls, L"Range.Text");
    // Writing the text and selecting the cell go together: both happen for a cell that is there,
    // neither for one that is not.
    EXPECT_EQ(text != nullptr, c.result == 1);
    if (text != nullptr) {
      EXPECT_EQ(text->args.at(0).value, c.text);
    }
    EXPECT_EQ(FirstCall(calls, L"Range.Select") != nullptr, c.result == 1);
  }
  // Vertical alignment and a picture go through the same guarded lookup.
  EXPECT_EQ(m_word.SetTableVerticalAlignment(m_table, 5, 1, 1), 0);
  // The picture file is not made by this test; the cell beyond the last column is already enough
  // for the answer 0.
  EXPECT_EQ(m_word.InsertTableCellPictuer(m_table, 1, 9, Path("none.png").c_str()), 0);
  const std::string cells = Saved("cells.docx", R"(
import sys, docx
t = docx.Document(sys.argv[1]).tables[0]
print(len(t.cell(0, 0).text), t.cell(1, 2).text)
)");
  EXPECT_EQ(cells, "5000 7.50\n");
}

// Each row is first merged to the right, and then the first cells of the rows are merged
// downwards. After (1,1) has taken in (1,2), the old third cell is the new (1,2), which is why the
// same address is looked up twice. For r rows and c columns that makes r x c + r lookups and r x c
// - 1 merges: 2 x 3 gives 8 and 5.
TEST_F(WordTables, MergesGoAcrossEachRowThenDownTheFirstColumn) {
  struct {
    const char* name;
    long firstRow, firstColumn, lastRow, lastColumn;
    std::wstring cells;
    size_t merges;
  } cases[] = {
      {"two rows, three columns", 1, 1, 2, 3, L"(1,1) (1,2) (1,2) (2,1) (2,2) (2,2) (1,1) (2,1) ", 5},
      {"one row", 3, 2, 3, 4, L"(3,2) (3,3) (3,3) (3,2) ", 2},
      // Mended: the rows below a merged block have no cell of their own.
      {"one column", 1, 4, 3, 4, L"(1,4) (2,4) (3,4) (1,4) (2,4) (3,4) ", 2},
      {"one cell", 2, 2, 2, 2, L"(2,2) (2,2) ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a fresh table, as a merge changes the addresses of the cells that follow it.
    ASSERT_EQ(m_word.WriteTable(3, 4, m_table), 1);
    const Entries calls =
        Record([&] { EXPECT_EQ(m_word.MergeCells(m_table, c.firstRow, c.firstColumn, c.lastRow, c.lastColumn), 1); });
    EXPECT_EQ(CellsLookedUp(calls), c.cells);
    const auto merges = Calls(calls, L"Cell.Merge");
    EXPECT_EQ(merges.size(), c.merges);
    // The argument of Merge is the other cell itself, passed as an object.
    for (const Entry* merge : merges) EXPECT_EQ(merge->args.at(0).passed, VT_DISPATCH);
    // An empty paragraph after each table keeps the next case's table from joining on to it.
    m_word.MoveSelectionMarkEnd();
    m_word.WriteNewLine();
  }
  // The first table in the file: (1,1) spans three columns and two rows.
  const std::string merged = Saved("merged.docx", R"(
import sys, docx
from docx.oxml.ns import qn
t = docx.Document(sys.argv[1]).tables[0]
for tr in t._tbl.tr_lst:
    cells = []
    for tc in tr.tc_lst:
        pr = tc.tcPr
        span = pr.find(qn('w:gridSpan')) if pr is not None else None
        vmerge = pr.find(qn('w:vMerge')) if pr is not None else None
        cells.append('%s/%s' % (span.get(qn('w:val')) if span is not None else '1',
                                (vmerge.get(qn('w:val')) or 'continue') if vmerge is not None else '-'))
    print(' '.join(cells))
)");
  // Each entry is span/vertical merge. In the first two rows a cell three columns wide starts and
  // continues the merge, with the fourth column left alone; the third row keeps its four cells.
  EXPECT_EQ(merged, "3/restart 1/-\n3/continue 1/-\n1/- 1/- 1/- 1/-\n") << merged;
}

// Mended: an empty holder, or a cell Word does not give, answers 0 where
// MergeCells, SetTableVerticalAlignment and InsertTableCellPictuer used to
// answer 1 for work that reached nothing.
TEST_F(WordTables, AnEmptyHolderReachesNothingAndAnswersZero) {
  // A holder that has not been through WriteTable has no table behind it. Each call has to notice
  // this before it dispatches, so the journal stays empty.
  KTWord::Table none;
  const Entries calls = Record([&] {
    EXPECT_EQ(m_word.MergeCells(none, 1, 1, 2, 2), 0);
    EXPECT_EQ(m_word.SetTableVerticalAlignment(none, 1, 1, 1), 0);
    EXPECT_EQ(m_word.InsertTableCellPictuer(none, 1, 1, Path("p.png").c_str()), 0);
    EXPECT_EQ(m_word.WriteTableCellText(none, 1, 1, L"x"), 0);
    EXPECT_EQ(m_word.SplitCells(none, 1, 1, 2, 1), 0);
    EXPECT_EQ(m_word.SetOutsideLineStyle(none, 1), 0);
    EXPECT_EQ(m_word.SetInsideLineStyle(none, 1), 0);
    EXPECT_EQ(m_word.SetTabCellWidth(none, 1, 1, 72), 0);
    EXPECT_EQ(m_word.SetTabColumnWidth(none, 1, 72), 0);
    EXPECT_EQ(m_word.SetTabColGroundColor(none, 1, 7), 0);
    EXPECT_EQ(m_word.SetTabRowGroundColor(none, 1, 7), 0);
    EXPECT_EQ(m_word.SetTabCellGroundColor(none, 1, 1, 7), 0);
  });
  EXPECT_TRUE(calls.empty());
  // A merge that meets a cell the table lacks lets Word's failure through.
  ASSERT_EQ(m_word.WriteTable(2, 2, m_table), 1);
  try {
    // The table has two columns. Once (1,1) has taken in (1,2), the row has a single cell, and the
    // next lookup of (1,2) fails. The merge already made is not undone.
    m_word.MergeCells(m_table, 1, 1, 1, 3);
    ADD_FAILURE() << "no exception";
  } catch (CException* e) {
    // MFC exceptions are thrown as pointers, and whoever catches one and does not pass it on has
    // to delete it.
    e->Delete();
  }
}

// The calls are checked twice: in the journal for the values and types sent, and in the saved file
// for what became of them. Their order matters, since the split at the end changes how many cells
// row 3 has.
TEST_F(WordTables, WidthsShadingBordersAndAlignmentReachTheCells) {
  ASSERT_EQ(m_word.WriteTable(3, 4, m_table), 1);
  const Entries calls = Record([&] {
    EXPECT_EQ(m_word.SetTabCellWidth(m_table, 1, 1, 72), 1);
    EXPECT_EQ(m_word.SetTabColumnWidth(m_table, 2, 100), 1);
    EXPECT_EQ(m_word.SetTabColGroundColor(m_table, 3, 7), 1);
    EXPECT_EQ(m_word.SetTabRowGroundColor(m_table, 1, 16), 1);
    EXPECT_EQ(m_word.SetTabCellGroundColor(m_table, 3, 4, 4), 1);
    EXPECT_EQ(m_word.SetOutsideLineStyle(m_table, 7), 1);
    EXPECT_EQ(m_word.SetInsideLineStyle(m_table, 1), 1);
    EXPECT_EQ(m_word.SetTableVerticalAlignment(m_table, 2, 2, 1), 1);
    // The split comes last: it puts a new cell after (3,1), so the cell shaded above as (3,4) is
    // from here on the fifth of its row.
    EXPECT_EQ(m_word.SplitCells(m_table, 3, 1, 1, 2), 1);
  });
  EXPECT_EQ(Describe(*FirstCall(calls, L"Cell.Width")), L"VT_R4 72");
  EXPECT_EQ(FirstCall(calls, L"Cell.Width")->args.at(0).passed, VT_R4);
  EXPECT_EQ(Describe(*FirstCall(calls, L"Column.Width")), L"VT_R4 100");
  // The column, the row and the single cell are shaded through the same property, so the three
  // entries stand in the order of the calls above.
  const auto colors = Calls(calls, L"BackgroundPatternColorIndex");
  ASSERT_EQ(colors.size(), 3u);
  EXPECT_EQ(Describe(*colors[0]) + L"; " + Describe(*colors[1]) + L"; " + Describe(*colors[2]),
            L"VT_I4 7; VT_I4 16; VT_I4 4");
  EXPECT_EQ(Describe(*FirstCall(calls, L"OutsideLineStyle")), L"VT_I4 7");
  EXPECT_EQ(Describe(*FirstCall(calls, L"InsideLineStyle")), L"VT_I4 1");
  EXPECT_EQ(Describe(*FirstCall(calls, L"VerticalAlignment")), L"VT_I4 1");
  const Entry* split = FirstCall(calls, L"Split");
  ASSERT_NE(split, nullptr);
  // One row and two columns: the cell is divided side by side.
  EXPECT_EQ(Describe(*split), L"VT_I4 1, VT_I4 2");
  EXPECT_EQ(split->args.at(0).passed, VT_BYREF | VT_VARIANT);

  const std::string table = Saved("shaded.docx", R"(
import sys, docx
from docx.oxml.ns import qn
t = docx.Document(sys.argv[1]).tables[0]
def fill(r, c):
    pr = t._tbl.tr_lst[r].tc_lst[c].tcPr
    s = pr.find(qn('w:shd')) if pr is not None else None
    return s.get(qn('w:fill')) if s is not None else '-'
print(fill(0, 0), fill(1, 2), fill(2, 4))
borders = t._tbl.tblPr.find(qn('w:tblBorders'))
print(' '.join('%s=%s' % (b.tag.split('}')[1], b.get(qn('w:val'))) for b in borders))
w = t._tbl.tr_lst[0].tc_lst[0].tcPr.find(qn('w:tcW'))
print(w.get(qn('w:w')), w.get(qn('w:type')))
print(len(t._tbl.tr_lst[2].tc_lst))
)");
  // Cell (3,4) is the fifth of its row once (3,1) is split in two.
  EXPECT_NE(table.find("C0C0C0 FFFF00 00FF00"), std::string::npos) << "grey row, yellow column, bright green cell: "
                                                                     << table;
  // Line style 7, set on the outside, is stored as a double line, and style 1, set on the inside,
  // as a single one.
  EXPECT_NE(table.find("top=double"), std::string::npos) << table;
  EXPECT_NE(table.find("insideH=single"), std::string::npos) << table;
  // Widths are stored in twentieths of a point, and 72 x 20 is 1440.
  EXPECT_NE(table.find("1440 dxa"), std::string::npos) << "72 points: " << table;
  EXPECT_NE(table.find("\n5\n"), std::string::npos) << "the split cell made two: " << table;
}

// FillTable takes the table's number in the document, a starting cell and rows of text. It stops
// at the edge of the table or of the data, whichever comes first, and adds to what a cell already
// holds.
TEST_F(WordTables, FillTableAppendsAsFarAsTableAndDataReach) {
  ASSERT_EQ(m_word.WriteTable(3, 3, m_table), 1);
  // The old text in the starting cell shows whether filling replaces or appends.
  ASSERT_EQ(m_word.WriteTableCellText(m_table, 2, 2, L"旧"), 1);
  // The data is 5 x 5, while from cell (2,2) of a 3 x 3 table only 2 x 2 cells are left, so the
  // table sets the limit here.
  std::vector<std::vector<CString>> data(5);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      CString text;
      text.Format(L"r%dc%d", r, c);
      data[r].push_back(text);
    }
  }
  // Tables count from 1, and this document has one, so both 0 and 2 are refused.
  EXPECT_FALSE(m_word.FillTable(0, 1, 1, data));
  EXPECT_FALSE(m_word.FillTable(2, 1, 1, data)) << "one above Tables.Count";
  const Entries calls = Record([&] {
    EXPECT_TRUE(m_word.FillTable(1, 2, 2, data));
    // No rows at all, and one row without texts, count as success and touch no cell: the lookups
    // below come from the first call alone.
    EXPECT_TRUE(m_word.FillTable(1, 1, 1, {}));
    EXPECT_TRUE(m_word.FillTable(1, 1, 1, {{}}));
  });
  EXPECT_EQ(CellsLookedUp(calls), L"(2,2) (2,3) (3,2) (3,3) ");
  const auto sizes = Calls(calls, L"Size");
  // The font is set once for each cell filled, hence four sizes for 2 x 2 cells.
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_EQ(Describe(*sizes[0]), L"VT_R4 10");
  EXPECT_EQ(Describe(*FirstCall(calls, L"_Font.Name")), L"VT_BSTR 宋体");
  EXPECT_EQ(Describe(*FirstCall(calls, L"Bold")), L"VT_I4 0");
  EXPECT_EQ(Describe(*FirstCall(calls, L"Paragraphs.Alignment")), L"VT_I4 0");
  const std::string cells = Saved("filled.docx", R"(
import sys, docx
t = docx.Document(sys.argv[1]).tables[0]
print('|'.join(c.text for row in t.rows for c in row.cells))
r = t.cell(1, 1).paragraphs[0].runs[-1]
print(r.font.size.pt, r.font.name, r.font.bold)
)");
  // Nine cells joined by bars: the first row and the first column are empty, and the starting cell
  // has the old text with the new one behind it.
  EXPECT_EQ(cells.substr(0, cells.find('\n')), "||||旧r0c0|r0c1||r1c0|r1c1") << cells;
  EXPECT_NE(cells.find("10.0 宋体"), std::string::npos) << cells;
}

// A template with an anchored picture named "Logo" and a bookmark "Figure".
const std::string kShapeTemplate = std::string(kPythonBookmark) + R"(
from docx.oxml import parse_xml
d = docx.Document()
d.add_picture(sys.argv[2])
inline = d.paragraphs[-1]._p.xpath('.//wp:inline')[0]
ns = 'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"'
anchor = parse_xml('<wp:anchor %s distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="1" '
                   'behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
                   '<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>'
                   '<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
                   '</wp:anchor>' % ns)
children = list(inline)
anchor.append(children[0])  # extent
anchor.append(OxmlElement('wp:wrapNone'))
for child in children[1:]:
    if child.tag == qn('wp:docPr'): child.set('name', 'Logo')
    anchor.append(child)
inline.getparent().replace(inline, anchor)
bookmark(d.add_paragraph('图：'), 'Figure', '7', '（图）')
d.save(sys.argv[1])
)";

// Three ways to place a picture are run on a document that already has an anchored one: into a
// table cell, at the end, and at a bookmark. The anchored picture is then deleted by its shape
// name, so that only the inline ones remain in the file.
TEST_F(WordTables, PicturesGoIntoACellAtTheEndAndAtABookmark) {
  WritePng(File("red.png"), 40, 20);
  WriteBmp(File("green.bmp"), 30, 30);
  // The script needs a second argument, the picture to embed, which the Python helper does not
  // take. If it fails, the assert on OpenDocument below shows it.
  zeqx_test::Run(std::string(ZEQX_PYTHON3) + " -c " + zeqx_test::ShellQuote(kShapeTemplate) + " " +
                 zeqx_test::ShellQuote(File("shapes.docx")) + " " + zeqx_test::ShellQuote(File("red.png")));
  ASSERT_EQ(m_word.OpenDocument(Path("shapes.docx").c_str()), 1);
  ASSERT_EQ(m_word.WriteTable(2, 2, m_table), 1);
  const std::wstring png = Path("red.png"), bmp = Path("green.bmp");
  Entries calls = Record([&] {
    EXPECT_EQ(m_word.InsertTableCellPictuer(m_table, 1, 2, png.c_str()), 1);
    EXPECT_EQ(m_word.InsertPictuer(bmp.c_str()), 1);
    EXPECT_EQ(m_word.InsertPictuer(L"Figure", png.c_str()), 1);
    // The bookmark's name is compared with case, and a name that is not found stops the call
    // before AddPicture; the journal therefore has three pictures for four calls.
    EXPECT_EQ(m_word.InsertPictuer(L"figure", png.c_str()), 0) << "a name that differs in case";
  });
  const auto pictures = Calls(calls, L"AddPicture");
  ASSERT_EQ(pictures.size(), 3u);
  // The picture is not linked to its file but saved with the document, at the range given last.
  EXPECT_EQ(Describe(*pictures[0]), L"VT_BSTR " + png + L", VT_BOOL 0, VT_BOOL -1, VT_DISPATCH (object)");
  for (size_t k = 1; k < 4; ++k) EXPECT_EQ(pictures[0]->args.at(k).passed, VT_BYREF | VT_VARIANT) << k;
  EXPECT_EQ(Describe(*FirstCall(calls, L"Paragraphs.Alignment")), L"VT_I4 1") << "the bookmark's picture is centred";

  // The template's anchored shape goes; a name no shape bears is Word's failure.
  calls = Record([&] { EXPECT_TRUE(m_word.DeletePicture(CString(L"Logo"))); });
  const Entry* item = FirstCall(calls, L"Shapes.Item");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Describe(*item), L"VT_BSTR Logo");
  try {
    m_word.DeletePicture(CString(L"Nope"));
    ADD_FAILURE() << "no exception";
  } catch (CException* e) {
    e->Delete();
  }
  // Sizes in the file are in EMU, 12700 to the point.
  const std::string shapes = Saved("pictures.docx", R"(
import sys, docx
d = docx.Document(sys.argv[1])
for s in d.inline_shapes: print(round(s.width / 12700.0, 1), round(s.height / 12700.0, 1))
print('anchors', len(d.element.body.xpath('.//wp:anchor')))
print('in cell', len(d.tables[0].cell(0, 1)._tc.xpath('.//wp:inline')))
for p in d.paragraphs:
    if p._p.xpath('.//wp:inline') and p.text.startswith('图'): print('centred', p.alignment)
)");
  // 40 x 20 pixels at 96 dpi are 30 x 15 points; the BMP's 30 x 30 at 96 dpi 22.5 points.
  EXPECT_NE(shapes.find("30.0 15.0"), std::string::npos) << shapes;
  EXPECT_NE(shapes.find("22.5 22.5"), std::string::npos) << shapes;
  // The template had a single anchored picture, the one named Logo, so none may be left after the
  // deletion.
  EXPECT_NE(shapes.find("anchors 0"), std::string::npos) << shapes;
  EXPECT_NE(shapes.find("in cell 1"), std::string::npos) << shapes;
  EXPECT_NE(shapes.find("centred CENTER"), std::string::npos) << shapes;
}

TEST_F(WordTables, WithoutADocumentDeletePictureAsksForNoShapes) {
  // A writer of its own is needed, because m_word already has a document from SetUp.
  CKTWordCal started;
  ASSERT_EQ(started.Run(0), 1);
  const Entries calls = Record([&] { EXPECT_FALSE(started.DeletePicture(CString(L"Logo"))); });
  EXPECT_TRUE(calls.empty());
  started.Close(1);
}

// InsertIndexes adds three things in one call: both indexes at the start, a page break after them,
// and page numbers in the footer. The arguments are checked in the journal, their places and order
// in the saved file.
TEST_F(WordTables, IndexesGoAtTheStartAndPageNumbersInTheFooter) {
  // A heading and a body paragraph come first, so that there is text for the indexes to stand in
  // front of.
  m_word.SetStyle(L"标题 1", 0);
  m_word.WriteText(L"1 概述");
  m_word.WriteNewLine();
  m_word.SetStyle(L"正文", 0);
  m_word.WriteText(L"正文");
  const Entries calls = Record([&] { EXPECT_EQ(m_word.InsertIndexes(), 1); });
  EXPECT_EQ(Describe(*FirstCall(calls, L"InsertBreak")), L"VT_I4 7");
  const Entry* figures = FirstCall(calls, L"TablesOfFigures.Add");
  const Entry* contents = FirstCall(calls, L"TablesOfContents.Add");
  ASSERT_NE(figures, nullptr);
  ASSERT_NE(contents, nullptr);
  // VT_ERROR with 0x80020004 is how COM marks an optional argument that is left out.
  EXPECT_EQ(Describe(*figures), L"VT_DISPATCH (object), VT_BSTR 图表, VT_I2 1, VT_I2 0, VT_I4 1, VT_I4 3, VT_I2 1, "
                                L"VT_ERROR 0x80020004, VT_I2 1, VT_I2 1, VT_BSTR , VT_I2 1, VT_I2 1");
  EXPECT_EQ(Describe(*contents), L"VT_DISPATCH (object), VT_I2 1, VT_I4 1, VT_I4 3, VT_I2 1, VT_ERROR 0x80020004, "
                                 L"VT_I2 1, VT_I2 1, VT_BSTR , VT_I2 0, VT_I2 1, VT_I2 1");
  EXPECT_EQ(figures->args.at(0).passed, VT_DISPATCH);
  EXPECT_EQ(figures->args.at(1).passed, VT_BYREF | VT_VARIANT);
  EXPECT_EQ(Describe(*FirstCall(calls, L"TablesOfContents.Format")), L"VT_I4 0");
  EXPECT_EQ(Describe(*FirstCall(calls, L"Sections.Item")), L"VT_I4 1");
  EXPECT_EQ(Describe(*FirstCall(calls, L"HeadersFooters.Item")), L"VT_I4 1");
  EXPECT_EQ(Describe(*FirstCall(calls, L"PageNumbers.Add")), L"VT_I4 2, VT_I2 1");
  // Two line feeds at the end, after the page break where the selection stood.
  EXPECT_EQ(Calls(calls, L"Selection.Text").size(), 2u);

  // A field may be stored as instruction text or as a simple field, so the script looks for both,
  // in the body and in the footer.
  const std::string fields = Saved("indexes.docx", R"(
import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
body = d.element.body
for t in body.iter(qn('w:instrText')): print('body', t.text.strip())
for t in body.iter(qn('w:fldSimple')): print('body', t.get(qn('w:instr')).strip())
print('breaks', len([b for b in body.iter(qn('w:br')) if b.get(qn('w:type')) == 'page']))
f = d.sections[-1].footer._element
for t in f.iter(qn('w:instrText')): print('footer', t.text.strip())
for t in f.iter(qn('w:fldSimple')): print('footer', t.get(qn('w:instr')).strip())
)");
  const size_t figuresAt = fields.find("\\c \"图表\"");
  // The range 1-3 comes from the two heading levels, 1 and 3, passed to TablesOfContents.Add.
  const size_t contentsAt = fields.find("\\o \"1-3\"");
  EXPECT_NE(figuresAt, std::string::npos) << fields;
  EXPECT_NE(contentsAt, std::string::npos) << fields;
  // The script lists the fields in document order, so the smaller position is the index that
  // stands first.
  EXPECT_LT(figuresAt, contentsAt) << "in the order added: " << fields;
  EXPECT_NE(fields.find("breaks 1"), std::string::npos) << fields;
  EXPECT_NE(fields.find("footer PAGE"), std::string::npos) << fields;
}

}  // namespace
}  // namespace word_test

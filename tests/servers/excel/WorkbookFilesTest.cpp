// The files a workbook is saved as, opened with independent readers
// (openpyxl, xmllint, python's email module), and xlsx files of other
// programs read back into the model.
#include <gtest/gtest.h>

#include "servers/excel/CellText.h"
#include "servers/excel/WorkbookFiles.h"
#include "support/TestSupport.h"

namespace zeqx::excel {
namespace {

using zeqx_test::RunPython;

// Starts from a default Style, lets set change it, then marks f on it. Callers name the field
// three times: to ApplyStyle, to With, and through the member the lambda writes. All three have to
// agree when a line is copied for a new format.
Style With(Field f, const std::function<void(Style&)>& set) {
  Style s;
  set(s);
  s.Mark(f);
  return s;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own m_dir and can
// pick file names without regard to the others.
class WorkbookFiles : public ::testing::Test {
 protected:
  // A report with every kind of value and format the server keeps.
  void Fill(Workbook& book) {
    // Two tests rely on these exact cells: the openpyxl test compares printed lines with them, and
    // the round trip test compares the model. A value or format changed here has to be changed in
    // both.
    Worksheet& s = book.Sheet(0);
    s.SetText(1, 1, "标题 Title");
    s.SetNumber(2, 1, 1234.5);
    s.SetBoolean(2, 2, true);
    s.SetFormula(2, 3, "=A2*2");
    s.SetNumber(3, 1, 0.25);
    // The four numbers are first row, first column, last row, last column, so {1, 1, 1, 3} is the
    // range openpyxl reports as A1:C1. Only A1 holds a value; B1 and C1 are there through the
    // merge and the alignment applied to all three.
    s.Merge({1, 1, 1, 3});
    s.ApplyStyle({1, 1, 1, 3}, Field::HAlign, With(Field::HAlign, [](Style& x) { x.hAlign = Excel::xlHAlignCenter; }));
    s.ApplyStyle({1, 1, 1, 1}, Field::Bold, With(Field::Bold, [](Style& x) { x.bold = true; }));
    // Colors in the model have red in the lowest byte: 0x0000FF is red and comes out of openpyxl
    // as FFFF0000, where the leading FF is the alpha byte.
    s.ApplyStyle({1, 1, 1, 1}, Field::FontColor, With(Field::FontColor, [](Style& x) { x.fontColor = 0x0000FF; }));
    s.ApplyStyle({2, 1, 2, 1}, Field::FontSize, With(Field::FontSize, [](Style& x) { x.fontSize = 9; }));
    s.ApplyStyle({2, 1, 2, 1}, Field::NumberFormat, With(Field::NumberFormat, [](Style& x) { x.numberFormat = "#,##0.00"; }));
    s.ApplyStyle({3, 1, 3, 1}, Field::NumberFormat, With(Field::NumberFormat, [](Style& x) { x.numberFormat = "0%"; }));
    // The fill takes two fields, the color and the pattern. 0x00FFFF is yellow in the model's byte
    // order, which openpyxl shows as FFFFFF00 with fill type solid.
    s.ApplyStyle({2, 2, 2, 2}, Field::FillColor, With(Field::FillColor, [](Style& x) { x.fillColor = 0x00FFFF; }));
    s.ApplyStyle({2, 2, 2, 2}, Field::Pattern, With(Field::Pattern, [](Style& x) { x.pattern = Excel::xlSolid; }));
    s.ApplyStyle({2, 1, 2, 1}, Field::BorderTop,
                 With(Field::BorderTop, [](Style& x) { x.border(Side::Top) = {Excel::xlContinuous, 0xFF0000}; }));
    s.ApplyStyle({3, 1, 3, 1}, Field::Wrap, With(Field::Wrap, [](Style& x) { x.wrap = true; }));
    s.ApplyStyle({3, 1, 3, 1}, Field::Orientation, With(Field::Orientation, [](Style& x) { x.orientation = 45; }));
    // xlVertical is an Excel constant for stacked letters, not an angle. The file format has its
    // own code for this, 255, which the openpyxl test expects for B3, while the model must get
    // xlVertical back.
    s.ApplyStyle({3, 2, 3, 2}, Field::Orientation,
                 With(Field::Orientation, [](Style& x) { x.orientation = Excel::xlVertical; }));
    // The range covers the whole of column D. It has to be kept as a format of the column and not
    // of a million cells, which the round trip test checks by counting the rows after reading.
    s.ApplyStyle({1, 4, kMaxRows, 4}, Field::Bold, With(Field::Bold, [](Style& x) { x.bold = true; }));
    // The width counts characters, but the file's figure includes cell padding. With digits 7
    // pixels wide and 5 pixels of padding, (20 * 7 + 5) / 7 is 20.714, cut down to 256ths as
    // 20.7109375. The reader has to undo this, since the round trip expects 20 again.
    s.SetColumnWidth(1, 20);
    s.SetRowHeight(2, 30);
    // Set by position: zoom, paper size, orientation and horizontal centering come first, in the
    // order in which the openpyxl script prints them.
    s.pageSetup() = {75, 8, Excel::xlLandscape, true, false};
    book.AddSheet("Data");
    book.Sheet(1).SetText(1, 1, "a\tb");
    book.Sheet(1).SetNumber(1, 2, 2.0 / 3);
  }
  zeqx_test::TempDir m_dir;
};

TEST_F(WorkbookFiles, XlsxAsOpenpyxlReadsIt) {
  Workbook book("Book1", 1);
  Fill(book);
  const std::string path = m_dir.file("report.xls");  // the name's ending does not matter
  SaveXlsx(book, path);
  std::string out;
  // The script is handed an open file instead of the path because openpyxl judges a path by its
  // ending and would turn down ".xls". The exit status is asserted first, so a Python error is
  // shown with its output and not as a mere text difference.
  ASSERT_EQ(RunPython(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], 'rb'))
ws = wb['Sheet1']
print(wb.sheetnames)
print(ws['A1'].value, ws['A2'].value, ws['B2'].value, ws['C2'].value, ws['A3'].value)
print([str(m) for m in ws.merged_cells.ranges])
print(ws['A1'].alignment.horizontal, ws['A1'].font.b, ws['A1'].font.color.rgb)
print(ws['A2'].font.sz, ws['A2'].number_format, ws['A3'].number_format, ws['A2'].border.top.style, ws['A2'].border.top.color.rgb)
print(ws['B2'].fill.fill_type, ws['B2'].fill.fgColor.rgb)
print(ws['A3'].alignment.wrap_text, ws['A3'].alignment.text_rotation, ws['B3'].alignment.text_rotation)
print(ws.column_dimensions['A'].width, ws.row_dimensions[2].height)
print(ws.page_setup.scale, ws.page_setup.paperSize, ws.page_setup.orientation, ws.print_options.horizontalCentered)
)", zeqx_test::ShellQuote(path), &out), 0) << out;
  EXPECT_EQ(out,
            "['Sheet1', 'Data']\n"
            "标题 Title 1234.5 True =A2*2 0.25\n"
            "['A1:C1']\n"
            "center True FFFF0000\n"
            "9.0 #,##0.00 0% thin FF0000FF\n"
            "solid FFFFFF00\n"
            "True 45 255\n"
            "20.7109375 30.0\n"
            "75 8 landscape True\n");
}

// An empty merged corner is written once, by its merge: its own format
// must still reach the file, and the other cells of the merge theirs.
TEST_F(WorkbookFiles, XlsxKeepsTheFormatsOfEmptyMergedCells) {
  Workbook book("Book1", 1);
  Worksheet& s = book.Sheet(0);
  // The two borders differ in side, line style and color, so a format that lands on the wrong cell
  // of the merge shows up in the comparison.
  const Style thin = With(Field::BorderLeft, [](Style& x) { x.border(Side::Left) = {Excel::xlContinuous, 0xFF0000}; });
  const Style right = With(Field::BorderRight, [](Style& x) { x.border(Side::Right) = {Excel::xlDouble, 0x0000FF}; });
  // Both merges are built alike, and only row 4 gets a value afterwards. That puts an empty corner
  // and a filled one through the same checks, and also shows that setting a value keeps the format
  // already applied.
  for (uint32_t row : {2u, 4u}) {
    s.Merge({row, 2, row, 3});
    s.ApplyStyle({row, 2, row, 2}, Field::BorderLeft, thin);
    s.ApplyStyle({row, 3, row, 3}, Field::BorderRight, right);
  }
  s.SetNumber(4, 2, 7);  // a corner with a value beside the empty one
  const std::string path = m_dir.file("merged.xlsx");
  SaveXlsx(book, path);
  std::string out;
  // Only left borders are printed here: the corners B2 and B4 must have one, and C2 and C4 must
  // not have picked it up. The right borders are checked below through ReadXlsx.
  ASSERT_EQ(RunPython(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], 'rb'))['Sheet1']
print(sorted(str(m) for m in ws.merged_cells.ranges))
for c in ('B2', 'C2', 'B4', 'C4'):
    print(c, ws[c].value, ws[c].border.left.style, ws[c].border.left.color.rgb if ws[c].border.left.color else None)
)", zeqx_test::ShellQuote(path), &out), 0) << out;
  EXPECT_EQ(out,
            "['B2:C2', 'B4:C4']\n"
            "B2 None thin FF0000FF\n"
            "C2 None None None\n"
            "B4 7 thin FF0000FF\n"
            "C4 None None None\n");
  // And through this server's own reader: the corner's format and the
  // other cell's, each where it was put.
  const auto back = ReadXlsx(path);
  for (uint32_t row : {2u, 4u}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(back->Sheet(0).Resolved(row, 2).border(Side::Left).lineStyle, Excel::xlContinuous);
    EXPECT_EQ(back->Sheet(0).Resolved(row, 2).border(Side::Left).color, 0xFF0000u);
    EXPECT_EQ(back->Sheet(0).Resolved(row, 3).border(Side::Right).lineStyle, Excel::xlDouble);
    EXPECT_EQ(back->Sheet(0).Resolved(row, 3).border(Side::Left).lineStyle, Excel::xlLineStyleNone);
  }
}

// The same expectations run against the book that was saved and the one read back, so a failure in
// Fill or the model can be told from one in the file code by its trace line.
TEST_F(WorkbookFiles, XlsxRoundTripKeepsTheModel) {
  Workbook book("Book1", 1);
  Fill(book);
  const std::string path = m_dir.file("round.xlsx");
  SaveXlsx(book, path);
  const auto back = ReadXlsx(path);
  ASSERT_EQ(back->SheetCount(), 2u);
  // The name comes from the file, not from the "Book1" the workbook was created with.
  EXPECT_EQ(back->name(), "round.xlsx");
  const Worksheet& s = back->Sheet(0);
  EXPECT_EQ(s.Find(1, 1)->text, "标题 Title");
  EXPECT_EQ(s.Find(2, 1)->number, 1234.5);
  EXPECT_EQ(s.Find(2, 2)->kind, Kind::Boolean);
  // An assertion that ends the test, because the next line dereferences the pointer.
  ASSERT_NE(s.Formula(2, 3), nullptr);
  EXPECT_EQ(*s.Formula(2, 3), "=A2*2");
  ASSERT_EQ(s.Merges().size(), 1u);
  EXPECT_TRUE((s.Merges()[0] == Rect{1, 1, 1, 3}));
  // The cast is needed because a braced list in a range-for must have elements of one type:
  // &book.Sheet(0) points to a non-const Worksheet, &s to a const one.
  for (const Worksheet* sheet : {static_cast<const Worksheet*>(&book.Sheet(0)), &s}) {
    SCOPED_TRACE(sheet == &s ? "read back" : "written");
    EXPECT_EQ(sheet->Resolved(1, 1).fontColor, 0x0000FFu);
    EXPECT_TRUE(sheet->Resolved(1, 1).bold);
    // B1 is an empty, non-corner cell of the merge, and it must still carry the alignment.
    EXPECT_EQ(sheet->Resolved(1, 2).hAlign, Excel::xlHAlignCenter);
    EXPECT_EQ(sheet->Resolved(2, 1).numberFormat, "#,##0.00");
    EXPECT_EQ(sheet->Resolved(2, 1).fontSize, 9);
    EXPECT_EQ(sheet->Resolved(2, 1).border(Side::Top).color, 0xFF0000u);
    EXPECT_EQ(sheet->Resolved(2, 2).fillColor, 0x00FFFFu);
    EXPECT_EQ(sheet->Resolved(3, 1).orientation, 45);
    EXPECT_EQ(sheet->Resolved(3, 2).orientation, Excel::xlVertical);
    EXPECT_TRUE(sheet->Resolved(3, 1).wrap);
    EXPECT_TRUE(sheet->Resolved(500, 4).bold);  // the column's format
    // The neighbouring column shows that the bold of column D does not spread.
    EXPECT_FALSE(sheet->Resolved(500, 5).bold);
    EXPECT_EQ(sheet->ColumnWidth(1), 20);
    EXPECT_EQ(sheet->RowHeight(2), 30);
    EXPECT_EQ(sheet->pageSetup().zoom, 75);
    EXPECT_EQ(sheet->pageSetup().orientation, Excel::xlLandscape);
    EXPECT_TRUE(sheet->pageSetup().centerHorizontally);
    // Ties value and format together: 1234.5 under "#,##0.00" gains a thousands separator and a
    // second decimal.
    EXPECT_EQ(DisplayText(sheet->Find(2, 1), sheet->Resolved(2, 1).numberFormat), "1,234.50");
  }
  EXPECT_LT(s.Rows().size(), 10u);  // the formatted column created no rows
}

// A formula is saved with the value it shows, which a reader that does not
// calculate (openpyxl's cached values, this server's reader) gives back;
// before, every formula was saved as showing 0.
TEST_F(WorkbookFiles, AFormulaIsSavedWithItsCachedValue) {
  Workbook book("Book1", 1);
  Worksheet& s = book.Sheet(0);
  // One formula with three different cached results: a number, a text and nothing. "ab" and the
  // empty result cannot come from calculating =1+2, so they can only be read back if the stored
  // value itself was saved.
  const struct {
    uint32_t col;
    Kind kind;
    double number;
    const char* text;
    const char* python;  // what openpyxl's cached value gives
  } cases[] = {{1, Kind::Number, 3, "", "3"}, {2, Kind::Text, 0, "ab", "ab"}, {3, Kind::Empty, 0, "", ""}};
  for (const auto& c : cases) {
    s.SetFormula(1, c.col, "=1+2");
    // The result is written straight into the cell after SetFormula has made it a formula cell,
    // standing in for a calculation.
    Cell& cell = s.At(1, c.col);
    cell.kind = c.kind;
    cell.number = c.number;
    cell.text = c.text;
  }
  const std::string path = m_dir.file("cached.xlsx");
  SaveXlsx(book, path);
  std::string out;
  // data_only makes openpyxl return the cached values instead of the formulas. A missing value
  // arrives as None and is printed as nothing, so the expected line is "3|ab|".
  ASSERT_EQ(RunPython(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active
print('|'.join('' if v is None else str(v) for v in (ws['A1'].value, ws['B1'].value, ws['C1'].value)))
)", zeqx_test::ShellQuote(path), &out), 0) << out;
  EXPECT_EQ(out, std::string(cases[0].python) + "|" + cases[1].python + "|" + cases[2].python + "\n");
  const auto back = ReadXlsx(path);
  for (const auto& c : cases) {
    const Cell* cell = back->Sheet(0).Find(1, c.col);
    ASSERT_NE(cell, nullptr) << c.col;
    EXPECT_TRUE(cell->formula) << c.col;
    // Both sides are turned into strings so that one comparison serves numbers and texts: 3
    // becomes "3.000000" on each side. A number read back where none was expected differs too, as
    // "0.000000" is not "".
    EXPECT_EQ(cell->kind == Kind::Number ? std::to_string(cell->number) : cell->text,
              c.kind == Kind::Number ? std::to_string(c.number) : c.text)
        << c.col;
  }
}

// Texts come back as they were written: control characters, which the
// file holds as "_xHHHH_" escapes, and texts that look like such escapes
// themselves (Excel's "_x005F_" escapes their underscore).
TEST_F(WorkbookFiles, TextsThatTheFileEscapesReadBackAsWritten) {
  // The first literal is split because a \x escape takes in every hex digit that follows: "\x03a"
  // would be the single character 0x3A. The others cover a text that already holds an escaped
  // underscore, too few digits, lowercase digits, and escapes beside multi-byte characters.
  const std::string texts[] = {"\x03" "a", "_x0041_", "_x005F_x0041_", "a_x12_", "_x00e9_x", "\x01\x1F_x", "中_x4E2D_"};
  Workbook book("Book1", 1);
  uint32_t row = 1;
  for (const std::string& text : texts) book.Sheet(0).SetText(row++, 1, text);
  const std::string path = m_dir.file("escapes.xlsx");
  SaveXlsx(book, path);
  const auto back = ReadXlsx(path);
  // Texts were written one to a row from row 1, so the counter restarts to pair each with its
  // cell.
  row = 1;
  for (const std::string& text : texts) {
    const Cell* cell = back->Sheet(0).Find(row++, 1);
    ASSERT_NE(cell, nullptr) << text;
    EXPECT_EQ(cell->text, text);
  }
}

TEST_F(WorkbookFiles, HtmlKeepsNamesFromFilesInTheirPlace) {
  Workbook book("Book1", 1);
  Worksheet& s = book.Sheet(0);
  s.SetText(1, 1, "</table><script>x</script>");
  // The font name holds a quote, a closing brace and a closing style tag, which would end a CSS
  // string, a rule and the style element in turn if written out raw.
  s.ApplyStyle({1, 1, 1, 1}, Field::FontName,
               With(Field::FontName, [](Style& x) { x.fontName = "Evil';}body{display:none}</style><b>"; }));
  const std::string path = m_dir.file("names.htm");
  SaveHtml(book, path);
  const std::string html = zeqx_test::ReadFile(path);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("}body{"), std::string::npos);
  EXPECT_EQ(html.find("</style><b>"), std::string::npos);
  // The cell's text must still be in the page in escaped form, so dropping it altogether would not
  // pass.
  EXPECT_NE(html.find("&lt;/table&gt;"), std::string::npos);
  EXPECT_EQ(zeqx_test::Run("xmllint --html --noout " + zeqx_test::ShellQuote(path) + " 2>&1"), 0);
}

// Two cells far apart make a used range of billions of cells, which a web
// page would have to hold whole: the save is refused before the page is
// built, and the old file stays.
TEST_F(WorkbookFiles, AWebPageOfAHugeUsedRangeIsRefused) {
  Workbook book("Book1", 1);
  Worksheet& s = book.Sheet(0);
  s.SetText(1, 1, "first");
  // The last cell of an Excel sheet, which makes the used range 1048576 * 16384 = 17,179,869,184
  // cells with only two of them filled.
  s.SetText(1048576, 16384, "last");
  const std::string path = m_dir.file("huge.htm");
  // The file exists beforehand so that the last check can tell whether either call touched it.
  // Opening the target for writing before the size check would already have emptied it.
  zeqx_test::WriteFile(path, "old");
  EXPECT_THROW(SaveHtml(book, path), ModelError);
  EXPECT_THROW(PublishSheet(s, path), ModelError);
  EXPECT_EQ(zeqx_test::ReadFile(path), "old");
}

TEST_F(WorkbookFiles, CorruptPackagesAreRefusedByName) {
  // Each case gets one step further into reading: not a zip, a zip without a workbook part, a
  // workbook part with unfinished XML, and a real workbook with a row number of 2000000, above the
  // limit of 1048576. The replacement hits the row's r="1" but not the cell's r="A1". The source
  // archive is closed before the same path is written again.
  const struct {
    const char* name;
    const char* script;  // python writing sys.argv[1]
  } cases[] = {
      {"nozip.xlsx", "open(sys.argv[1], 'w').write('plain text')"},
      {"noworkbook.xlsx", "import zipfile\nzipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'x')"},
      {"badxml.xlsx",
       "import zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\nz.writestr('xl/workbook.xml', '<workbook><sheets')"},
      {"farrow.xlsx",
       "import openpyxl\nwb = openpyxl.Workbook()\nwb.active['A1'] = 1\nwb.save(sys.argv[1])\n"
       "import zipfile, shutil\nsrc = zipfile.ZipFile(sys.argv[1])\nparts = {n: src.read(n) for n in src.namelist()}\n"
       "src.close()\nname = 'xl/worksheets/sheet1.xml'\nparts[name] = parts[name].replace(b'r=\"1\"', b'r=\"2000000\"')\n"
       "z = zipfile.ZipFile(sys.argv[1], 'w')\n[z.writestr(n, d) for n, d in parts.items()]"},
  };
  for (const auto& c : cases) {
    const std::string path = m_dir.file(c.name);
    std::string out;
    // The scripts use sys.argv, so the import is put in front of each. A script that fails ends
    // the test here, as a file that was never made would otherwise look like a refused one.
    ASSERT_EQ(zeqx_test::RunPython(std::string("import sys\n") + c.script, zeqx_test::ShellQuote(path), &out), 0) << out;
    // Written out instead of using EXPECT_THROW because the message is checked as well: it must
    // contain the file's name. ADD_FAILURE records the failure and lets the remaining cases run.
    try {
      ReadXlsx(path);
      ADD_FAILURE() << c.name << " opened";
    } catch (const ModelError& e) {
      EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
    }
  }
}

TEST(Colors, ExcelValuesAreBgr) {
  EXPECT_EQ(BgrToRgb(0x0000FF), 0xFF0000u);  // Excel's red
  // The outer bytes change places and the middle one stays: 12 34 56 becomes 56 34 12. Pure green
  // is therefore the same in both orders.
  EXPECT_EQ(BgrToRgb(0x123456), 0x563412u);
  EXPECT_EQ(RgbToBgr(0x00FF00), 0x00FF00u);
  EXPECT_EQ(RgbToBgr(BgrToRgb(0xABCDEF)), 0xABCDEFu);
}

}  // namespace
}  // namespace zeqx::excel

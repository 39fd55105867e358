// QX::CExcelCal's cell formatting: the edges BorderAround asks for, the
// number formats, the font, width, height, orientation and background
// values sent, and what Excel reads back.
#include "platform/mfc/Exceptions.h"
#include "tests/reports/excel/ExcelFixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Drives a running Excel through m_excel and compares the calls it receives, and the values it
// gives back, with fixed expectations. A test usually sets the operation range, runs one setter
// inside Calls, then picks out the lines of one member with CallsTo. CallsTo reads the entries the
// last Calls left, so its checks belong directly after that Calls. Cell text, sums and font values
// are read back outside the journal to show the effect of what was sent.
class ExcelFormat : public ExcelFixture {
 protected:
  void SetUp() override {
    // The base set-up registers the server, so it has to come before Start asks for Excel.
    ExcelFixture::SetUp();
    Start(m_excel);
  }
  void TearDown() override {
    // Excel is quit while the fixture's message box handler is still in place; the base tear-down
    // then puts the old handler back.
    m_excel.ExitExcel();
    ExcelFixture::TearDown();
  }
  QX::CExcelCal m_excel;
};

// An inside edge is asked for only where the range has one: a single row drops the inside
// horizontal edge (12) and a single column the inside vertical one (11), even when flagged.
TEST_F(ExcelFormat, BorderAroundAsksForTheFlaggedEdgesInItsOrder) {
  const struct {
    const char* what;
    long rows, cols;
    // A flag counts as set when it is not zero: the "left and right" case passes 2 and -1 and gets
    // both edges.
    int flags[6];  // top, bottom, left, right, inside horizontal, inside vertical
    // Excel's border indexes in the order they are asked for: top 8, bottom 9, left 7, right 10,
    // inside horizontal 12, inside vertical 11.
    std::vector<int> edges;
  } cases[] = {
      {"one row of three, all flags", 1, 3, {1, 1, 1, 1, 1, 1}, {8, 9, 7, 10, 11}},
      {"one cell, all flags", 1, 1, {1, 1, 1, 1, 1, 1}, {8, 9, 7, 10}},
      {"no flag", 3, 3, {0, 0, 0, 0, 0, 0}, {}},
      {"three rows of one, inside horizontal", 3, 1, {0, 0, 0, 0, 1, 0}, {12}},
      {"three by three, all flags", 3, 3, {1, 1, 1, 1, 1, 1}, {8, 9, 7, 10, 12, 11}},
      {"left and right", 2, 2, {0, 0, 2, -1, 0, 0}, {7, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The range starts at row 2, column 2, so three by three covers rows 2 to 4 and columns 2 to
    // 4.
    m_excel.SetOperRange(2, 2, 1 + c.rows, 1 + c.cols);
    Calls([&] {
      m_excel.BorderAround(c.flags[0], c.flags[1], c.flags[2], c.flags[3], c.flags[4], c.flags[5], Excel::xlDash,
                           0x0000FFul);
    });
    std::vector<std::wstring> items;
    for (const int edge : c.edges) items.push_back(L"Borders.Item get(VT_I4=" + std::to_wstring(edge) + L")");
    // The Borders collection is fetched once per call and reused for its edges, and it is fetched
    // even when no flag is set.
    EXPECT_THAT(CallsTo(L"Range.Borders"), ElementsAre(L"Range.Borders get()"));
    EXPECT_THAT(CallsTo(L"Borders.Item"), ElementsAreArray(items));
    // One style and one colour are expected per edge, so the "no flag" case expects two empty
    // lists. The colour 0x0000FF arrives as 255.
    EXPECT_THAT(CallsTo(L"Border.LineStyle"),
                ElementsAreArray(std::vector<std::wstring>(c.edges.size(), L"Border.LineStyle put(VT_I4=-4115)")));
    EXPECT_THAT(CallsTo(L"Border.Color"),
                ElementsAreArray(std::vector<std::wstring>(c.edges.size(), L"Border.Color put(VT_I4=255)")));
  }
}

TEST_F(ExcelFormat, PrecisionGivesZeroPointAndThatManyZeros) {
  m_excel.SetText(1, 1, 2.5);
  m_excel.SetOperRange(1, 1, 1, 1);
  // A negative count of decimals sends nothing, not even a request for the range.
  EXPECT_THAT(Calls([&] { m_excel.SetPrecision(-1); }), IsEmpty());
  const struct {
    long decimals;
    const wchar_t* format;
    // The text Excel displays for 2.5. With no decimals the format keeps its point, so the half
    // rounds up and the cell reads "3.".
    const wchar_t* shown;
  } cases[] = {{0, L"0.", L"3."}, {3, L"0.000", L"2.500"}, {1, L"0.0", L"2.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decimals);
    Calls([&] { m_excel.SetPrecision(c.decimals); });
    EXPECT_THAT(CallsTo(L"Range.NumberFormat"), ElementsAre(L"Range.NumberFormat put(VT_BSTR=" + std::wstring(c.format) + L")"));
    EXPECT_EQ(m_excel.GetText(1, 1), CString(c.shown));
  }
}

TEST_F(ExcelFormat, NumberFormatOfTheSheetOfTheRangeAndOfTheUsedRowsOfColumns) {
  // Column 1 holds 3.25 to 20.25 in rows 3 to 20; rows 1 and 2 stay empty so that the used range
  // does not start at the top.
  for (long row = 3; row <= 20; ++row) m_excel.SetText(row, 1, static_cast<double>(row) + 0.25);
  m_excel.SetText(21, 5, 1.5);  // outside the columns formatted below
  const _variant_t twoDecimals(L"0.00");

  // The whole sheet: the current range is all cells, the operation range
  // stays as it was.
  m_excel.SetOperRange(3, 1, 3, 1);
  EXPECT_THAT(Calls([&] { m_excel.SetNumberFormat(_variant_t(L"0.0"), true); }),
              ElementsAre(L"_Worksheet.Cells get()", L"Range.NumberFormat put(VT_BSTR=0.0)"));
  EXPECT_EQ(m_excel.GetText(21, 5), CString(L"1.5"));
  // 20.25 with one decimal rounds to 20.3.
  EXPECT_EQ(m_excel.GetText(20, 1), CString(L"20.3"));
  // Sum works on the operation range, so 3.25, the value of row 3 alone, shows that formatting the
  // sheet did not move it.
  EXPECT_DOUBLE_EQ(m_excel.Sum(), 3.25);

  // The operation range, with the caller's VARIANT as it is.
  m_excel.SetOperRange(4, 1, 4, 1);
  Calls([&] { m_excel.SetNumberFormat(twoDecimals, false); });
  EXPECT_THAT(CallsTo(L"Range.NumberFormat"), ElementsAre(L"Range.NumberFormat put(VT_BSTR=0.00)"));
  EXPECT_EQ(m_excel.GetText(4, 1), CString(L"4.25"));

  // Columns 1 to 4 from row 1 to the last used row, 21, although the used
  // range starts in row 3.
  Calls([&] { m_excel.SetNumberFormat(1, 4, _variant_t(L"0.000")); });
  // The first used row has to be read as well: rows 3 to 21 are 19 rows, and taking that count as
  // the last row would stop two rows short.
  EXPECT_THAT(CallsTo(L"Range.Row"), ElementsAre(L"Range.Row get()"));
  EXPECT_THAT(CallsTo(L"Range.Item"),
              ElementsAre(L"Range.Item get(VT_I4=1,VT_I4=1)", L"Range.Item get(VT_I4=21,VT_I4=4)"));
  EXPECT_EQ(m_excel.GetText(20, 1), CString(L"20.250"));
  // Column 5 still has the one-decimal format given to the whole sheet. The sum that follows
  // covers columns 1 to 4: rows 3 to 20 add up to 18 * 11.5 = 207, plus 18 quarters, 211.5.
  EXPECT_EQ(m_excel.GetText(21, 5), CString(L"1.5"));
  // That operation range stays in force.
  EXPECT_DOUBLE_EQ(m_excel.Sum(), 18 * 11.5 + 18 * 0.25);
}

TEST_F(ExcelFormat, FontValuesAndTheirTypes) {
  m_excel.SetText(1, 1, CString(L"x"));
  m_excel.SetOperRange(1, 1, 1, 2);
  const struct {
    // The argument's type picks the SetFontStyle overload: CString the name, int the size,
    // unsigned long the colour, bool the weight. Dropping the "ul" or passing 1 for true would
    // therefore set another property. Values too wide for the sent type lose their high bits:
    // 0x1000000FF goes out as 255 and AutoHH's 65536 as 0. A first argument of 1 to SetTextStyle
    // sends the vertical constant and ignores the angle.
    std::function<void(QX::CExcelCal&)> set;
    const wchar_t* put;
  } cases[] = {
      {[](QX::CExcelCal& x) { x.SetFontStyle(CString(L"宋体")); }, L"Font.Name put(VT_BSTR=宋体)"},
      {[](QX::CExcelCal& x) { x.SetFontStyle(11); }, L"Font.Size put(VT_I4=11)"},
      {[](QX::CExcelCal& x) { x.SetFontStyle(0x00FF0000ul); }, L"Font.Color put(VT_I4=16711680)"},
      {[](QX::CExcelCal& x) { x.SetFontStyle(0x1000000FFul); }, L"Font.Color put(VT_I4=255)"},
      {[](QX::CExcelCal& x) { x.SetFontStyle(true); }, L"Font.Bold put(VT_I4=1)"},
      {[](QX::CExcelCal& x) { x.SetFontStyle(false); }, L"Font.Bold put(VT_I4=0)"},
      {[](QX::CExcelCal& x) { x.AutoHH(1); }, L"Range.WrapText put(VT_I2=1)"},
      {[](QX::CExcelCal& x) { x.AutoHH(65536); }, L"Range.WrapText put(VT_I2=0)"},
      {[](QX::CExcelCal& x) { x.SetTextStyle(1, 45); }, L"Range.Orientation put(VT_I4=-4166)"},
      {[](QX::CExcelCal& x) { x.SetTextStyle(0, 45); }, L"Range.Orientation put(VT_I4=45)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.put)));
    // The put is the last call; the ones before it fetch the objects it is made on.
    EXPECT_EQ(Calls([&] { c.set(m_excel); }).back(), c.put);
  }
  m_excel.SetFontStyle(11);
  EXPECT_EQ(m_excel.GetFontSize(), 11);
  m_excel.SetFontStyle(CString(L"宋体"));
  EXPECT_EQ(m_excel.GetFontStyle(), CString(L"宋体"));

  // Over cells whose fonts differ Excel gives no one value (VT_NULL): the
  // name fails in the MFC string conversion, the size in the VARIANT one.
  m_excel.SetOperRange(1, 2, 1, 2);
  // Cell (1, 2) now differs from cell (1, 1) in both name and size, so the range over the two has
  // no common value for either.
  m_excel.SetFontStyle(CString(L"Arial"));
  m_excel.SetFontStyle(14);
  m_excel.SetOperRange(1, 1, 1, 2);
  try {
    m_excel.GetFontStyle();
    ADD_FAILURE() << "no COleException";
  } catch (COleException* e) {
    EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
    // MFC exceptions are thrown as pointers, so the handler has to free this one; the _com_error
    // below is caught by reference and needs no such step.
    e->Delete();
  }
  try {
    m_excel.GetFontSize();
    ADD_FAILURE() << "no _com_error";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
  }
}

TEST_F(ExcelFormat, MergeAlignmentAndBackgroundInTheirOrder) {
  m_excel.SetOperRange(1, 1, 1, 3);
  const auto merge = Calls([&] { m_excel.ManyToOne(); });
  // Just the last three calls are compared, since those before them find the range. Merging comes
  // first, then both alignments are set to centre (-4108).
  EXPECT_THAT(std::vector<std::wstring>(merge.end() - 3, merge.end()),
              ElementsAre(L"Range.Merge call(VT_ERROR=0x80020004)", L"Range.HorizontalAlignment put(VT_I4=-4108)",
                          L"Range.VerticalAlignment put(VT_I4=-4108)"));
  EXPECT_EQ(Calls([&] { m_excel.OneToMany(); }).back(), L"Range.UnMerge call()");
  const auto align = Calls([&] { m_excel.SetStyleQX(Excel::xlHAlignLeft, Excel::xlVAlignTop); });
  EXPECT_THAT(std::vector<std::wstring>(align.end() - 2, align.end()),
              ElementsAre(L"Range.HorizontalAlignment put(VT_I4=-4131)", L"Range.VerticalAlignment put(VT_I4=-4160)"));
  // The interior is fetched once and receives the three puts. 0x00CCFFFF is 13434879 in the
  // journal's decimal form.
  const auto fill = Calls([&] { m_excel.SetBGStyle(0x00CCFFFFul, Excel::xlSolid, 0x000000FFul); });
  EXPECT_THAT(std::vector<std::wstring>(fill.end() - 4, fill.end()),
              ElementsAre(L"Range.Interior get()", L"Interior.Color put(VT_I4=13434879)",
                          L"Interior.Pattern put(VT_I4=1)", L"Interior.PatternColor put(VT_I4=255)"));
}

TEST_F(ExcelFormat, WidthsAndHeightsOfWholeColumnsAndRows) {
  // A range away from the column and row changed below, so that the last check can tell whether
  // either setter moved it.
  m_excel.SetOperRange(7, 7, 8, 8);
  // A column is addressed by its first cell, given as both corners of a range, and then widened
  // through Columns.
  EXPECT_THAT(Calls([&] { m_excel.SetOneRowWidth(3, 12.5); }),
              ElementsAre(L"_Worksheet.Cells get()", L"Range.Item get(VT_I4=1,VT_I4=3)", L"Range.Item get(VT_I4=1,VT_I4=3)",
                          L"_Worksheet.Range get(VT_DISPATCH=(object),VT_DISPATCH=(object))", L"Range.Columns get()",
                          L"Range.ColumnWidth put(VT_R8=12.5)"));
  EXPECT_EQ(m_excel.GetOneRowWidth(3), 12.5);
  Calls([&] { m_excel.SetOneLineHigh(4, 30.75); });
  // For a row the column index is the fixed one: row 4 is reached through cell (4, 1), again as
  // both corners.
  EXPECT_THAT(CallsTo(L"Range.Item"), ElementsAre(L"Range.Item get(VT_I4=4,VT_I4=1)", L"Range.Item get(VT_I4=4,VT_I4=1)"));
  EXPECT_THAT(CallsTo(L"Range.RowHeight"), ElementsAre(L"Range.RowHeight put(VT_R8=30.75)"));
  EXPECT_EQ(m_excel.GetOneLineHigh(4), 30.75);
  // Neither touched the operation range.
  Calls([&] { m_excel.ManyToOne(); });
  // ManyToOne looks up the operation range afresh, so the corners it asks for reveal that range:
  // still (7, 7) and (8, 8).
  EXPECT_THAT(CallsTo(L"Range.Item"), ElementsAre(L"Range.Item get(VT_I4=7,VT_I4=7)", L"Range.Item get(VT_I4=8,VT_I4=8)"));
}

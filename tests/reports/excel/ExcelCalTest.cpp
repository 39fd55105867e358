// QX::CExcelCal's application, COM, workbook, sheet and cell members, seen
// through the calls that the Excel server receives.
#include <thread>

#include "platform/com/ComRuntime.h"
#include "tests/reports/excel/ExcelFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// How an omitted optional argument shows up in the recorded calls: as an error VARIANT, not as an
// empty value.
const std::wstring kMissing = L"VT_ERROR=0x80020004";

// Whether the calling thread is outside COM: a first CoInitialize answers
// S_OK (and is undone at once).
bool OutsideCom() {
  // When the thread is already in COM the call answers S_FALSE and still adds to the count, so
  // CoUninitialize is needed in both cases to leave the count as it was.
  const HRESULT hr = CoInitialize(nullptr);
  CoUninitialize();
  return hr == S_OK;
}

}  // namespace

// --- COM and the application

TEST_F(ExcelFixture, TwoStartsAreCountedAndReleaseLeavesComAsOften) {
  // The checks at the end mean something only if the thread starts outside COM.
  ASSERT_TRUE(OutsideCom());
  QX::CExcelCal excel;
  ASSERT_EQ(excel.RunExcel(0), 1);
  // The second start enters COM again on the same object, so the object now owes two exits.
  ASSERT_EQ(excel.RunExcel(0), 1);
  excel.Release();
  // One Release must pay back both entries. With only one exit the thread would still be inside
  // COM here.
  EXPECT_TRUE(OutsideCom());
  // The object can start Excel again after a Release.
  EXPECT_EQ(excel.RunExcel(0), 1);
  excel.ExitExcel();
  EXPECT_TRUE(OutsideCom());
}

TEST_F(ExcelFixture, AThreadInTheMultithreadedApartmentStartsExcelAndCountsNothing) {
  // Apartments belong to threads, so the multithreaded case needs a thread of its own and leaves
  // the test's main thread untouched.
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
      // The inner scope destroys the object before the check, so an exit made by the destructor
      // would be noticed too.
      QX::CExcelCal excel;
      EXPECT_EQ(excel.RunExcel(0), 1);
      excel.Release();
    }
    // Still in COM once: the writer left it no time.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    // One exit for the probe just above, which counted although it answered S_FALSE, and one for
    // the thread's own entry at the start.
    CoUninitialize();
    CoUninitialize();
  }).join();
}

TEST_F(ExcelFixture, ACopyHoldsTheSameExcelAndOwesComNothing) {
  ASSERT_TRUE(OutsideCom());
  QX::CExcelCal excel;
  ASSERT_EQ(excel.RunExcel(0), 1);
  {
    // The copy dies at the end of this scope. It must give up its hold on Excel without leaving
    // COM, since only the original entered it.
    QX::CExcelCal copy(excel);
    copy.SetVisable(1);
  }
  // The value set through the copy is read through the original, so both refer to one application.
  // -1 is VARIANT_TRUE.
  EXPECT_EQ(excel.GetVisable(), -1);
  EXPECT_FALSE(OutsideCom());

  // Assignment keeps each object's own count: two started objects, one
  // assigned to the other, still leave COM once each.
  {
    QX::CExcelCal other;
    // Unlike the copy above, this object has entered COM itself and must leave it once when it is
    // destroyed.
    ASSERT_EQ(other.RunExcel(0), 1);
    other = excel;
    // Self-assignment must not let go of the Excel that the object holds, which the read below
    // would reveal.
    other = other;
    EXPECT_EQ(other.GetVisable(), -1);
  }
  // The other object has paid back its own entry, and the one made by excel is still open.
  EXPECT_FALSE(OutsideCom());
  excel.ExitExcel();
  EXPECT_TRUE(OutsideCom());
}

TEST_F(ExcelFixture, VisibleAndAlertsPassTheLow16BitsAsVtBool) {
  QX::CExcelCal excel;
  ASSERT_EQ(excel.RunExcel(0), 1);
  // The value 65536 is 0x10000, whose low 16 bits are 0, so it is sent as false. The value 2 is
  // sent as it is and reads back as -1, since anything but 0 counts as true.
  const struct {
    int value;
    const wchar_t* sent;
    int read;
  } cases[] = {{1, L"VT_BOOL=1", -1}, {65536, L"VT_BOOL=0", 0}, {0, L"VT_BOOL=0", 0}, {-1, L"VT_BOOL=-1", -1}, {2, L"VT_BOOL=2", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_THAT(Calls([&] { excel.SetVisable(c.value); }), ElementsAre(L"_Application.Visible put(" + std::wstring(c.sent) + L")"));
    EXPECT_EQ(excel.GetVisable(), c.read);
    int result = 0;
    EXPECT_THAT(Calls([&] { result = excel.SetWarning(c.value); }),
                ElementsAre(L"_Application.DisplayAlerts put(" + std::wstring(c.sent) + L")"));
    // The result is the caller's int and not the truncated one: 65536 comes back as 65536 although
    // 0 was sent.
    EXPECT_EQ(result, c.value);
    EXPECT_EQ(excel.GetWarning(), c.read);
  }
  excel.ExitExcel();
}

TEST_F(ExcelFixture, ExcelNotInstalledShowsABoxAndGivesZero) {
  zeqx_test::TempDir empty;  // a registry that names no Excel
  // The override lasts until the end of the test and must be in place before RunExcel looks for
  // the server.
  zeqx_test::ScopedEnv registry("ZEQX_REGISTRY_DIR", empty.path().c_str());
  QX::CExcelCal excel;
  EXPECT_EQ(excel.RunExcel(1), 0);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].text, L"无法启动EXCEL！");
  EXPECT_FALSE(m_boxes[0].hasCaption);
  EXPECT_EQ(m_boxes[0].type, MB_ICONERROR);
  // Nothing is held: a call that needs Excel raises E_POINTER.
  try {
    // Leaving this call without an exception would itself be a failure, hence the ADD_FAILURE
    // after it.
    excel.GetVisable();
    ADD_FAILURE() << "no error";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_POINTER);
  }
}

// --- Workbooks

TEST_F(ExcelFixture, ANewWorkbookGetsItsSheetCountAndExcelItsOldCountBack) {
  QX::CExcelCal excel;
  ASSERT_EQ(excel.RunExcel(0), 1);
  // A null and an empty template name must both mean a plain new workbook. The cast gives the list
  // a single element type.
  for (const wchar_t* none : {static_cast<const wchar_t*>(nullptr), L""}) {
    const auto lines = Calls([&] { excel.AddNewWorkbook(none, 3); });
    ASSERT_EQ(lines.size(), 7u);
    // The first recorded call reads Excel's own sheet count. The test takes the answer from the
    // log, so it does not depend on what the server's default is.
    const std::wstring old = m_entries[0].returned.value;
    // The order matters: the count is changed before Add, which uses it, and put back right after
    // the worksheets are fetched. Only then is the first sheet taken as the current one.
    EXPECT_THAT(lines, ElementsAre(L"_Application.SheetsInNewWorkbook get()", L"_Application.SheetsInNewWorkbook put(VT_I4=3)",
                                   L"Workbooks.Add call(" + kMissing + L")", L"_Workbook.Worksheets get()",
                                   L"_Application.SheetsInNewWorkbook put(VT_I4=" + old + L")",
                                   L"Sheets.Item get(VT_I4=1)", L"_Worksheet.PageSetup get()"));
    CStringArray names;
    EXPECT_EQ(excel.GetAllSheetName(names), 1);
    // Three sheets prove that Add saw the temporary count and not the restored one.
    EXPECT_EQ(names.GetSize(), 3);
  }
  excel.ExitExcel();
}

TEST_F(ExcelFixture, AFailedAddGivesExcelItsSheetCountBackAndTheHostTheAddsError) {
  // This Excel hands every call on to the server but refuses Workbooks.Add.
  ASSERT_TRUE(m_servers.Register(zeqx_test::ServerRegistry::Library("libZeQxRefusingExcel.so")));
  QX::CExcelCal excel;
  // Excel is started after the registration above, so that the refusing server is the one created.
  ASSERT_EQ(excel.RunExcel(0), 1);
  HRESULT error = S_OK;
  const auto lines = Calls([&] {
    // The error is caught inside the recorded block, so Calls can return its lines as usual.
    try {
      excel.AddNewWorkbook(nullptr, 4);
    } catch (const _com_error& e) {
      error = e.Error();
    }
  });
  // The host has to see the error raised by Add itself. Restoring the sheet count on the way out
  // must not replace it.
  EXPECT_EQ(error, E_ABORT);
  ASSERT_FALSE(lines.empty());
  const std::wstring old = m_entries[0].returned.value;
  // The second put restores the old value, and no worksheet or page setup call follows the failed
  // Add.
  EXPECT_THAT(lines, ElementsAre(L"_Application.SheetsInNewWorkbook get()", L"_Application.SheetsInNewWorkbook put(VT_I4=4)",
                                 L"_Application.SheetsInNewWorkbook put(VT_I4=" + old + L")"));
  EXPECT_EQ(excel.GetSheet(1), 0);  // no workbook was taken
  excel.ExitExcel();
}

TEST_F(ExcelFixture, ATemplateWorkbookNeitherWritesNorUsesTheSheetCount) {
  const std::string path = m_files.file("template.xlsx");
  QX::CExcelCal excel;
  // The template is given two sheets, a number different from the five requested below, so the two
  // sources of the count cannot be confused.
  Start(excel, 2);
  excel.Save(WidePath(path).c_str(), 1);
  const auto lines = Calls([&] { excel.AddNewWorkbook(WidePath(path).c_str(), 5); });
  // The old count is still read, but with a template there is no put before or after Add.
  EXPECT_THAT(lines, ElementsAre(L"_Application.SheetsInNewWorkbook get()",
                                 L"Workbooks.Add call(VT_BSTR=" + WidePath(path) + L")", L"_Workbook.Worksheets get()",
                                 L"Sheets.Item get(VT_I4=1)", L"_Worksheet.PageSetup get()"));
  CStringArray names;
  excel.GetAllSheetName(names);
  // Two sheets as in the template. The requested five had no effect.
  EXPECT_EQ(names.GetSize(), 2);
  excel.ExitExcel();
}

TEST_F(ExcelFixture, OpenPassesThePathAndTwelveMissingArguments) {
  const std::string path = m_files.file("book.xlsx");
  QX::CExcelCal excel;
  Start(excel, 2);
  excel.SetText(1, 1, CString(L"kept"));
  excel.Save(WidePath(path).c_str(), 1);
  int opened = 0;
  const auto lines = Calls([&] { opened = excel.Open(WidePath(path).c_str()); });
  EXPECT_EQ(opened, 1);
  // Only the first of the four calls is compared in full below.
  ASSERT_EQ(lines.size(), 4u);
  std::wstring open = L"Workbooks.Open call(VT_BSTR=" + WidePath(path);
  // Builds the argument list of Workbooks.Open: the path followed by twelve omitted arguments,
  // thirteen in all.
  for (int i = 0; i < 12; ++i) open += L"," + kMissing;
  EXPECT_EQ(lines[0], open + L")");
  EXPECT_EQ(excel.GetText(1, 1), CString(L"kept"));
  // A file that is no workbook reaches the host as Excel's error.
  zeqx_test::WriteFile(m_files.file("junk.xlsx"), "not a workbook");
  // The wrapper does not turn this failure into a 0 result, so callers must be ready for the
  // exception.
  EXPECT_THROW(excel.Open(WidePath(m_files.file("junk.xlsx")).c_str()), _com_error);
  excel.ExitExcel();
}

// --- Sheets

TEST_F(ExcelFixture, GetSheetWithinBeyondAndBelowTheCount) {
  QX::CExcelCal excel;
  Start(excel, 3);
  int result = -1;
  // The count is read first, so that an index beyond it never reaches Excel. An index within it is
  // looked up and the sheet activated.
  EXPECT_THAT(Calls([&] { result = excel.GetSheet(3); }),
              ElementsAre(L"Sheets.Count get()", L"Sheets.Item get(VT_I4=3)", L"_Worksheet.Activate call()"));
  EXPECT_EQ(result, 1);
  // With three sheets, index 4 ends after the count is read. The result is 0 and nothing is
  // raised.
  EXPECT_THAT(Calls([&] { result = excel.GetSheet(4); }), ElementsAre(L"Sheets.Count get()"));
  EXPECT_EQ(result, 0);
  // No worksheet is current now.
  try {
    excel.SetSheetName(CString(L"Renamed"));
    ADD_FAILURE() << "no error";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_POINTER);
  }
  // The check covers only the upper end: 0 is passed on to Excel, which refuses it with an error.
  EXPECT_THROW(Calls([&] { excel.GetSheet(0); }), _com_error);
  // The log outlives the exception, so the refused call can still be examined.
  EXPECT_THAT(CallsTo(L"Sheets.Item"), ElementsAre(L"Sheets.Item get(VT_I4=0)"));
  excel.ExitExcel();
}

TEST_F(ExcelFixture, SheetNamesAreAppendedAndFoundCaseBlind) {
  QX::CExcelCal excel;
  Start(excel, 3);
  CStringArray names;
  // Two names are put in beforehand to show that the method appends to the caller's array and does
  // not clear it.
  names.Add(L"first");
  names.Add(L"second");
  EXPECT_EQ(excel.GetAllSheetName(names), 1);
  // Two names from before and three sheets make five, so the sheet names start at index 2.
  ASSERT_EQ(names.GetSize(), 5);
  EXPECT_EQ(names[2], CString(L"Sheet1"));
  EXPECT_EQ(names[4], CString(L"Sheet3"));
  // The listing above ran outside Calls, so it left no lines in the log. It is repeated inside
  // Calls to see its lookups.
  EXPECT_THAT(CallsTo(L"Sheets.Item"), IsEmpty());
  Calls([&] { excel.GetAllSheetName(names); });
  EXPECT_THAT(CallsTo(L"Sheets.Item"), ElementsAre(L"Sheets.Item get(VT_INT=1)", L"Sheets.Item get(VT_INT=2)",
                                                   L"Sheets.Item get(VT_INT=3)"));

  int index = 0;
  Calls([&] { index = excel.GetSheetIndex(CString(L"SHEET2")); });
  EXPECT_EQ(index, 2);
  // The search stops at the first match, so Sheet3 is never asked for.
  EXPECT_THAT(CallsTo(L"Sheets.Item"), ElementsAre(L"Sheets.Item get(VT_INT=1)", L"Sheets.Item get(VT_INT=2)"));
  // An absent name makes the search visit all three sheets, which matters for the rename that
  // follows.
  EXPECT_EQ(excel.GetSheetIndex(CString(L"absent")), -1);
  // The last worksheet visited is current: the rename lands on Sheet3.
  excel.SetSheetName(CString(L"Last"));
  EXPECT_EQ(excel.GetSheetIndex(CString(L"last")), 3);
  excel.ExitExcel();
}

TEST_F(ExcelFixture, WithoutAWorkbookTheSheetOperationsAnswerWithoutCallingExcel) {
  QX::CExcelCal excel;
  ASSERT_EQ(excel.RunExcel(0), 1);
  CStringArray names;
  names.Add(L"untouched");
  // The three answers are checked inside the recorded block, so one run covers both the results
  // and the absence of calls.
  EXPECT_THAT(Calls([&] {
                EXPECT_EQ(excel.GetSheet(1), 0);
                EXPECT_EQ(excel.GetAllSheetName(names), 0);
                EXPECT_EQ(excel.GetSheetIndex(CString(L"Sheet1")), -1);
              }),
              IsEmpty());
  // The caller's array keeps its one entry when the listing answers 0.
  EXPECT_EQ(names.GetSize(), 1);
  excel.ExitExcel();
}

TEST_F(ExcelFixture, AnEmptyOrNullSheetNameCallsNothing) {
  QX::CExcelCal excel;
  Start(excel);
  // An array that can be written to is needed, since this overload takes a plain wchar_t pointer.
  wchar_t empty[] = L"";
  EXPECT_THAT(Calls([&] {
                // The cast picks the pointer overload. A bare nullptr would not state which of the
                // two is meant.
                excel.SetSheetName(static_cast<wchar_t*>(nullptr));
                excel.SetSheetName(empty);
                excel.SetSheetName(CString());
              }),
              IsEmpty());
  wchar_t name[] = L"报表";
  EXPECT_THAT(Calls([&] { excel.SetSheetName(name); }), ElementsAre(L"_Worksheet.Name put(VT_BSTR=报表)"));
  // Finding the new name at index 1 shows that the rename went to the sheet that was current after
  // the start.
  EXPECT_EQ(excel.GetSheetIndex(CString(L"报表")), 1);
  excel.ExitExcel();
}

TEST_F(ExcelFixture, RowsAndColumnsAreCountsOfTheUsedRange) {
  QX::CExcelCal excel;
  Start(excel);
  // The filled cells are B3 and D5, so the used range covers rows 3 to 5 and columns 2 to 4. Both
  // counts are 3, and neither is the number of the last row or column.
  excel.SetText(3, 2, CString(L"a"));
  excel.SetText(5, 4, 1.0);
  EXPECT_EQ(excel.GetRow(), 3);
  EXPECT_EQ(excel.GetColumn(), 3);
  excel.ExitExcel();
}

// --- Cells

TEST_F(ExcelFixture, SetTextMakesSevenCallsAndWritesFontSize9) {
  QX::CExcelCal excel;
  Start(excel);
  // A range is built from two corner cells. For a single cell both corners are the same, hence the
  // two equal Item calls.
  EXPECT_THAT(Calls([&] { excel.SetText(2, 3, CString(L"文本")); }),
              ElementsAre(L"_Worksheet.Cells get()", L"Range.Item get(VT_I4=2,VT_I4=3)", L"Range.Item get(VT_I4=2,VT_I4=3)",
                          L"_Worksheet.Range get(VT_DISPATCH=(object),VT_DISPATCH=(object))",
                          L"Range.Value put(VT_BSTR=文本)", L"Range.Font get()", L"Font.Size put(VT_I4=9)"));
  // With false as second argument the lines carry only the argument types and no values, which is
  // enough to see that a number takes the same path as text.
  EXPECT_THAT(Calls([&] { excel.SetText(2, 4, 2.5); }, false),
              ElementsAre(L"_Worksheet.Cells get()", L"Range.Item get(VT_I4,VT_I4)", L"Range.Item get(VT_I4,VT_I4)",
                          L"_Worksheet.Range get(VT_DISPATCH,VT_DISPATCH)", L"Range.Value put(VT_R8)", L"Range.Font get()",
                          L"Font.Size put(VT_I4)"));
  EXPECT_EQ(excel.GetText(2, 3), CString(L"文本"));
  EXPECT_EQ(excel.GetNum(2, 4), 2.5);
  // GetFontSize reads the operation range and not the last cell written, so the range has to be
  // set first.
  excel.SetOperRange(2, 3, 2, 3);
  EXPECT_EQ(excel.GetFontSize(), 9);
  excel.ExitExcel();
}

TEST_F(ExcelFixture, BlocksAreWrittenInIndexOrder) {
  QX::CExcelCal excel;
  Start(excel);
  CArray<QX::CBlockForExcel, QX::CBlockForExcel> blocks;
  // An empty array must not reach Excel at all.
  EXPECT_THAT(Calls([&] { excel.SetText(blocks); }), IsEmpty());
  blocks.Add(QX::CBlockForExcel(1, 1, L"first"));
  blocks.Add(QX::CBlockForExcel(2, 1, L"other"));
  // Same cell as the first block. Its text must win, which holds only if the blocks are written
  // from index 0 upwards.
  blocks.Add(QX::CBlockForExcel(1, 1, L"later"));
  excel.SetText(blocks);
  EXPECT_EQ(excel.GetText(1, 1), CString(L"later"));
  EXPECT_EQ(excel.GetText(2, 1), CString(L"other"));
  excel.ExitExcel();
}

TEST_F(ExcelFixture, SumVisitsTheRectangleRowByRowWhateverTheCornerOrder) {
  QX::CExcelCal excel;
  Start(excel);
  double expected = 0;
  for (long row = 2; row <= 5; ++row) {
    for (long col = 1; col <= 4; ++col) {
      // B3 is left empty on purpose. It is still visited by Sum but contributes nothing, so
      // fifteen values are added up over sixteen cells.
      if (row == 3 && col == 2) continue;  // an empty cell adds 0
      excel.SetText(row, col, static_cast<double>(row * 10 + col));
      expected += row * 10 + col;
    }
  }
  excel.SetText(6, 1, CString(L"12.5"));  // a text that reads as a number
  // The corners are given from bottom right to top left, and Sum has to put them in order itself.
  excel.SetOperRange(QX::COperRangeForExcel{5, 4, 2, 1});
  double total = 0;
  Calls([&] { total = excel.Sum(); });
  EXPECT_EQ(total, expected);
  // Four rows of four columns give sixteen lookups, where a cell's position is (row - 2) * 4 +
  // (col - 1). A3 is thus at 4, and D5 at 3 * 4 + 3 = 15.
  std::vector<std::wstring> items = CallsTo(L"Range.Item");
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(items[0], L"Range.Item get(VT_I4=2,VT_I4=1)");
  EXPECT_EQ(items[1], L"Range.Item get(VT_I4=2,VT_I4=2)");
  EXPECT_EQ(items[4], L"Range.Item get(VT_I4=3,VT_I4=1)");
  EXPECT_EQ(items[15], L"Range.Item get(VT_I4=5,VT_I4=4)");
  // The current range ends on the last cell summed.
  EXPECT_THAT(m_entries.back().label, ::testing::HasSubstr(L"$D$5"));

  // The range is now the single text cell, whose content "12.5" is converted to a number.
  excel.SetOperRange(6, 1, 6, 1);
  EXPECT_EQ(excel.Sum(), 12.5);

  excel.SetOperRange(2, 1, 2, 2);
  // This overload writes the total into B4, replacing the 42 stored there: A2 and B2 hold 21 and
  // 22, so 43 is expected.
  excel.Sum(4, 2);
  EXPECT_EQ(excel.GetNum(4, 2), 21.0 + 22.0);
  // The total is written with the same font size as any text set through SetText.
  excel.SetOperRange(4, 2, 4, 2);
  EXPECT_EQ(excel.GetFontSize(), 9);
  excel.ExitExcel();
}

TEST_F(ExcelFixture, ATextThatIsNoNumberEndsTheSumAndWritesNothing) {
  QX::CExcelCal excel;
  Start(excel);
  excel.SetText(1, 1, 1.0);
  excel.SetText(1, 2, CString(L"abc"));
  excel.SetOperRange(1, 1, 1, 2);
  // The number in the first cell does not produce a partial total. The conversion error of the
  // second cell reaches the caller.
  EXPECT_THROW(excel.Sum(), _com_error);
  EXPECT_THROW(excel.Sum(3, 3), _com_error);
  // The target C3 is still empty, so nothing was written before the error.
  EXPECT_EQ(excel.GetText(3, 3), CString());
  excel.ExitExcel();
}

TEST_F(ExcelFixture, GetNumReadsTheDisplayedText) {
  QX::CExcelCal excel;
  Start(excel);
  excel.SetText(1, 1, 3.14159);
  excel.SetOperRange(1, 1, 1, 1);
  // Two decimals change only how the cell is shown. GetText and GetNum follow the display and give
  // 3.14, not the 3.14159 that was set.
  excel.SetPrecision(2);
  EXPECT_EQ(excel.GetText(1, 1), CString(L"3.14"));
  EXPECT_EQ(excel.GetNum(1, 1), 3.14);
  excel.SetText(2, 1, CString(L"about 7"));
  // Text that does not read as a number gives 0, without an exception and without picking out the
  // 7. Sum raises an error for such a cell.
  EXPECT_EQ(excel.GetNum(2, 1), 0.0);
  EXPECT_EQ(excel.GetCellText(1, 1), CString(L"3.14"));
  excel.ExitExcel();
}

TEST_F(ExcelFixture, CopyPlacesTheOperationRangeAtTheDestination) {
  QX::CExcelCal excel;
  Start(excel);
  excel.SetText(1, 1, CString(L"a"));
  excel.SetText(2, 2, 5.0);
  // The range A1:B2 includes two cells that were never written, so the block's shape must survive
  // the copy.
  excel.SetOperRange(1, 1, 2, 2);
  const auto lines = Calls([&] { excel.Copy(10, 1); });
  ASSERT_FALSE(lines.empty());
  // The first lookup is the destination's cell, before anything is fetched for the source.
  EXPECT_EQ(lines[1], L"Range.Item get(VT_I4=10,VT_I4=1)");
  EXPECT_EQ(lines.back(), L"Range.Copy call(VT_DISPATCH=(object))");
  // The current range is the operation range, not the destination.
  EXPECT_THAT(m_entries.back().label, ::testing::HasSubstr(L"$A$1:$B$2"));
  // The destination names the top left corner: A1 lands in A10, and B2, one row and one column
  // further, in B11.
  EXPECT_EQ(excel.GetText(10, 1), CString(L"a"));
  EXPECT_EQ(excel.GetNum(11, 2), 5.0);
  excel.ExitExcel();
}

TEST_F(ExcelFixture, AnOperationRangeNeverSetIsRefusedByExcel) {
  QX::CExcelCal excel;
  Start(excel);
  // Without a SetOperRange call there are no valid corners, and the wrapper passes Excel's refusal
  // on as an exception.
  EXPECT_THROW(excel.ManyToOne(), _com_error);
  EXPECT_THROW(excel.Sum(), _com_error);
  excel.ExitExcel();
}

// Workbooks written through QX::CExcelCal, saved, and read back by Excel
// (Workbooks.Open) and by an independent reader (openpyxl); the HTML and
// text saves checked with xmllint and python.
#include <cmath>
#include <map>
#include <sstream>

#include "tests/reports/excel/ExcelFixture.h"

namespace {

// openpyxl's view of a workbook, as "key=value" lines, one map.
std::map<std::string, std::string> ReadWithOpenpyxl(const std::string& path, const std::string& body) {
  // The body runs with wb and out already defined and must start at column 0, since it is appended
  // as further lines of the same script.
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "def out(k, v): print('%s=%s' % (k, v))\n" +
      body;
  std::string output;
  // The check is not fatal: when the script fails, its output is shown and whatever lines it did
  // print are still parsed.
  EXPECT_EQ(zeqx_test::RunPython(script, zeqx_test::ShellQuote(path), &output), 0) << output;
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Only the first equals sign separates, so a value may contain more of them but a key may not.
    // Lines without one are ignored, and a repeated key keeps its last value.
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// Starts Excel and opens path, whose worksheets must have these names; the
// first becomes current.
void OpenWithSheets(QX::CExcelCal& excel, const std::string& path, const std::vector<CString>& expected) {
  // A fatal assertion only leaves this helper and not the test that called it. Callers therefore
  // wrap the call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(excel.RunExcel(0), 1);
  ASSERT_EQ(excel.Open(WidePath(path).c_str()), 1);
  CStringArray names;
  excel.GetAllSheetName(names);
  ASSERT_EQ(names.GetSize(), static_cast<INT_PTR>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(names[static_cast<INT_PTR>(i)], expected[i]);
  // The first sheet is selected explicitly, so callers do not depend on which sheet the listing
  // left current.
  ASSERT_EQ(excel.GetSheet(1), 1);
}

}  // namespace

TEST_F(ExcelFixture, AFilledWorkbookReadsBackTheSameInExcelAndInOpenpyxl) {
  const std::string path = m_files.file("filled.xlsx");
  {
    // This object lives in an inner scope, so the writing Excel is gone before the file is read
    // back.
    QX::CExcelCal excel;
    Start(excel, 2);
    excel.SetSheetName(CString(L"数据"));
    excel.SetText(1, 1, CString(L"名称"));
    excel.SetText(1, 2, CString(L"value"));
    excel.SetText(2, 1, CString(L"长度"));
    excel.SetText(2, 2, 12.75);
    CArray<QX::CBlockForExcel, QX::CBlockForExcel> blocks;
    blocks.Add(QX::CBlockForExcel(3, 1, L"合计"));
    blocks.Add(QX::CBlockForExcel(3, 3, L"note"));
    excel.SetText(blocks);
    // The operation range is the single cell B2, so the sum written to B3 must equal its 12.75.
    // The blocks above left B3 free for it.
    excel.SetOperRange(2, 2, 2, 2);
    excel.Sum(3, 2);
    // Later cell writes go to the second sheet, so a mix-up of sheets would show as a misplaced
    // D4.
    ASSERT_EQ(excel.GetSheet(2), 1);
    excel.SetText(4, 4, -3.5);
    excel.Save(WidePath(path).c_str(), 1);
    excel.ExitExcel();
  }

  QX::CExcelCal excel;
  ASSERT_NO_FATAL_FAILURE(OpenWithSheets(excel, path, {L"数据", L"Sheet2"}));
  EXPECT_EQ(excel.GetText(1, 1), CString(L"名称"));
  EXPECT_EQ(excel.GetNum(2, 2), 12.75);
  // The total written by Sum was saved with the file and needs no second computation.
  EXPECT_EQ(excel.GetNum(3, 2), 12.75);
  EXPECT_EQ(excel.GetText(3, 3), CString(L"note"));
  // Mixed font sizes have no single answer, so the range is limited to cells that went through
  // SetText.
  excel.SetOperRange(1, 1, 2, 2);  // cells that were all written
  EXPECT_EQ(excel.GetFontSize(), 9);
  ASSERT_EQ(excel.GetSheet(2), 1);
  EXPECT_EQ(excel.GetNum(4, 4), -3.5);
  excel.ExitExcel();

  // Each filled cell yields two entries, such as Sheet2!D4 and Sheet2!D4.size. Using repr keeps
  // text in quotes, so the text '12.75' could not pass for the number 12.75.
  auto values = ReadWithOpenpyxl(path,
                                 "out('sheets', ','.join(wb.sheetnames))\n"
                                 "for ws in wb.worksheets:\n"
                                 "  for row in ws.iter_rows():\n"
                                 "    for c in row:\n"
                                 "      if c.value is not None:\n"
                                 "        out(ws.title + '!' + c.coordinate, repr(c.value))\n"
                                 "        out(ws.title + '!' + c.coordinate + '.size', c.font.sz)\n");
  EXPECT_EQ(values["sheets"], "数据,Sheet2");
  EXPECT_EQ(values["数据!A1"], "'名称'");
  EXPECT_EQ(values["数据!B1"], "'value'");
  EXPECT_EQ(values["数据!A2"], "'长度'");
  EXPECT_EQ(values["数据!B2"], "12.75");
  EXPECT_EQ(values["数据!A3"], "'合计'");
  // The file holds the sum as a plain number. A formula would come out of openpyxl as its quoted
  // text.
  EXPECT_EQ(values["数据!B3"], "12.75");
  EXPECT_EQ(values["数据!C3"], "'note'");
  EXPECT_EQ(values["Sheet2!D4"], "-3.5");
  // The cells come from four ways of writing: text, number, block and sum. Each must carry the
  // font size 9.
  for (const char* cell : {"数据!A1", "数据!B2", "数据!B3", "数据!C3", "Sheet2!D4"}) {
    EXPECT_EQ(values[std::string(cell) + ".size"], "9.0") << cell;
  }
}

TEST_F(ExcelFixture, WorkbooksOfOtherProgramsOpenAndRead) {
  // One made by openpyxl, and the same converted by LibreOffice.
  const std::string made = m_files.file("made.xlsx");
  std::string output;
  // B1 holds 2.345 but shows one decimal, which lets the reads below tell the stored value from
  // the displayed one.
  ASSERT_EQ(zeqx_test::RunPython("import sys, openpyxl\n"
                                 "wb = openpyxl.Workbook()\n"
                                 "ws = wb.active\n"
                                 "ws.title = '荷载'\n"
                                 "ws['A1'] = '恒载'\n"
                                 "ws['B1'] = 2.345\n"
                                 "ws['B1'].number_format = '0.0'\n"
                                 "wb.create_sheet('Other')['C2'] = 7\n"
                                 "wb.save(sys.argv[1])\n",
                                 zeqx_test::ShellQuote(made), &output),
            0)
      << output;
  std::vector<std::string> files = {made};
  const std::string converted = m_files.file("converted/made.xlsx");
  // The conversion is optional: if soffice is absent, fails or leaves no file, the test goes on
  // with the first workbook alone. HOME points into the test's directory, so the program's profile
  // is not written to the user's own.
  if (zeqx_test::Run("command -v soffice >/dev/null") == 0 &&
      zeqx_test::Run("HOME=" + zeqx_test::ShellQuote(m_files.path()) +
                     " soffice --headless --convert-to xlsx --outdir " + zeqx_test::ShellQuote(m_files.file("converted")) +
                     " " + zeqx_test::ShellQuote(made) + " >/dev/null 2>&1") == 0 &&
      zeqx_test::FileExists(converted)) {
    files.push_back(converted);
  }
  for (const std::string& path : files) {
    // Names the workbook in every failure message, since both go through the same checks.
    SCOPED_TRACE(path);
    QX::CExcelCal excel;
    ASSERT_NO_FATAL_FAILURE(OpenWithSheets(excel, path, {L"荷载", L"Other"}));
    EXPECT_EQ(excel.GetText(1, 1), CString(L"恒载"));
    EXPECT_EQ(excel.GetNum(1, 2), 2.3);  // as shown, with one decimal
    // Sum works on the operation range, here just B1, and takes the full 2.345 where GetNum saw
    // 2.3.
    excel.SetOperRange(1, 2, 1, 2);
    EXPECT_EQ(excel.Sum(), 2.345);  // the stored value
    // The search also makes the sheet it finds current, so the next read comes from Other. Cell C2
    // there is row 2, column 3.
    ASSERT_EQ(excel.GetSheetIndex(CString(L"other")), 2);
    EXPECT_EQ(excel.GetNum(2, 3), 7.0);
    excel.ExitExcel();
  }
}

TEST_F(ExcelFixture, AFormattedReportKeepsItsFormatsInTheFile) {
  const std::string path = m_files.file("formatted.xlsx");
  QX::CExcelCal excel;
  Start(excel);
  excel.SetText(1, 1, CString(L"计算书"));
  // The title row A1:D1. The merge and the font calls that follow all apply to this range until
  // the next SetOperRange.
  excel.SetOperRange(1, 1, 1, 4);
  excel.ManyToOne();
  // The argument's type selects what is set: a string the font name, an int the size, a bool the
  // weight and an unsigned long the colour. The bool and the ul suffix below must therefore stay
  // as they are.
  excel.SetFontStyle(CString(L"Arial"));
  // SetText has already written size 9 into A1, so the size has to be set after the text or it
  // would be lost.
  excel.SetFontStyle(14);
  excel.SetFontStyle(true);
  excel.SetFontStyle(0x00FF0000ul);  // blue in Excel's BGR order
  for (long row = 2; row <= 5; ++row) {
    // Thirds give values with endless decimals, such as 3 + 2 / 3.0 for B3, so the two-decimal
    // format has something to round.
    for (long col = 1; col <= 4; ++col) excel.SetText(row, col, row + col / 3.0);
  }
  excel.SetOperRange(2, 1, 5, 4);
  excel.BorderAround(1, 1, 1, 1, 1, 1, Excel::xlContinuous, 0x000000FFul);  // red
  excel.SetPrecision(2);
  // Narrowing the range to row 2 keeps the fill off the other rows, while the borders and the
  // number format stay on all of A2:D5.
  excel.SetOperRange(2, 1, 2, 4);
  excel.SetBGStyle(0x00CCFFFFul, Excel::xlSolid, 0x00000000ul);  // light yellow
  excel.SetText(6, 2, CString(L"a long note that wraps"));
  excel.SetOperRange(6, 2, 6, 2);
  excel.AutoHH(1);
  excel.SetStyleQX(Excel::xlHAlignLeft, Excel::xlVAlignTop);
  excel.SetOperRange(6, 3, 6, 3);
  // Writing a cell by its row and column leaves the operation range as it was, on C6, for the
  // rotation that follows.
  excel.SetText(6, 3, CString(L"斜"));
  excel.SetTextStyle(0, 45);
  // Despite the names, this sets the width of column 2 and the next call the height of row 1, as
  // the checks of column B and row 1 below show.
  excel.SetOneRowWidth(2, 20);
  excel.SetOneLineHigh(1, 30);
  excel.SetPageZoom(80);
  excel.SetPaperSize(Excel::xlPaperA4);
  excel.SetPageOrient(Excel::xlLandscape);
  excel.SetCenterHorizontally(1);
  excel.SetCenterVertically(1);
  excel.Save(WidePath(path).c_str(), 1);
  excel.ExitExcel();

  // The script cuts each colour to its last six digits, which drops the alpha part and leaves RGB.
  // The column width is compared to within 1, the row height exactly.
  auto v = ReadWithOpenpyxl(path,
                            "ws = wb.worksheets[0]\n"
                            "out('merged', ','.join(str(r) for r in ws.merged_cells.ranges))\n"
                            "a1 = ws['A1']\n"
                            "out('a1.align', '%s/%s' % (a1.alignment.horizontal, a1.alignment.vertical))\n"
                            "out('a1.font', '%s/%s/%s/%s' % (a1.font.name, a1.font.sz, a1.font.b, a1.font.color.rgb[-6:]))\n"
                            "b3 = ws['B3']\n"
                            "for side in ('top', 'bottom', 'left', 'right'):\n"
                            "  s = getattr(b3.border, side)\n"
                            "  out('b3.' + side, '%s/%s' % (s.style, s.color.rgb[-6:] if s.color is not None else None))\n"
                            "out('b3.format', b3.number_format)\n"
                            "out('b2.fill', '%s/%s' % (ws['B2'].fill.fill_type, ws['B2'].fill.fgColor.rgb[-6:]))\n"
                            "out('b6.wrap', ws['B6'].alignment.wrap_text)\n"
                            "out('b6.align', '%s/%s' % (ws['B6'].alignment.horizontal, ws['B6'].alignment.vertical))\n"
                            "out('c6.rotation', ws['C6'].alignment.text_rotation)\n"
                            "out('width.ok', abs(ws.column_dimensions['B'].width - 20) < 1)\n"
                            "out('height', ws.row_dimensions[1].height)\n"
                            "ps = ws.page_setup\n"
                            "out('page', '%s/%s/%s' % (ps.orientation, ps.paperSize, ps.scale))\n"
                            "po = ws.print_options\n"
                            "out('centre', '%s/%s' % (po.horizontalCentered, po.verticalCentered))\n");
  EXPECT_EQ(v["merged"], "A1:D1");
  // The merged title is expected to be centred both ways, although no alignment call was made for
  // it.
  EXPECT_EQ(v["a1.align"], "center/center");
  // The colour was given as 0x00FF0000 in BGR order and appears as 0000FF, with the two outer
  // bytes swapped.
  EXPECT_EQ(v["a1.font"], "Arial/14.0/True/0000FF");
  // B3 lies inside A2:D5 and touches none of its edges, so its four borders can only come from the
  // inner lines.
  for (const char* side : {"b3.top", "b3.bottom", "b3.left", "b3.right"}) EXPECT_EQ(v[side], "thin/FF0000") << side;
  EXPECT_EQ(v["b3.format"], "0.00");
  // 0x00CCFFFF in BGR order is FFFFCC in RGB.
  EXPECT_EQ(v["b2.fill"], "solid/FFFFCC");
  EXPECT_EQ(v["b6.wrap"], "True");
  EXPECT_EQ(v["b6.align"], "left/top");
  EXPECT_EQ(v["c6.rotation"], "45");
  EXPECT_EQ(v["width.ok"], "True");
  EXPECT_EQ(v["height"], "30.0");
  // The file stores the paper size as a number, and 9 is the one for A4.
  EXPECT_EQ(v["page"], "landscape/9/80");
  EXPECT_EQ(v["centre"], "True/True");

  // Excel reads the same back through the getters.
  QX::CExcelCal again;
  ASSERT_NO_FATAL_FAILURE(OpenWithSheets(again, path, {L"Sheet1"}));
  // The getters for the font read the operation range, so the fresh object needs one before it can
  // answer.
  again.SetOperRange(1, 1, 1, 1);
  EXPECT_EQ(again.GetFontStyle(), CString(L"Arial"));
  EXPECT_EQ(again.GetFontSize(), 14);
  EXPECT_NEAR(again.GetOneRowWidth(2), 20, 1e-9);
  EXPECT_EQ(again.GetOneLineHigh(1), 30);
  // The stored 3.666... is shown as 3.67, so the number format also survived the round trip.
  EXPECT_EQ(again.GetText(3, 2), CString(L"3.67"));
  again.ExitExcel();
}

TEST_F(ExcelFixture, HtmlTextAndWebPageOutputsReadAsTheirFormats) {
  const std::string html = m_files.file("report.html");
  const std::string text = m_files.file("report.txt");
  const std::string mht = m_files.file("report.mht");
  QX::CExcelCal excel;
  Start(excel, 2);
  excel.SetText(1, 1, CString(L"标题"));
  // Merging A1 and B1 gives the page a cell that spans two columns, which the script looks for as
  // colspan.
  excel.SetOperRange(1, 1, 1, 2);
  excel.ManyToOne();
  excel.SetText(2, 1, CString(L"a"));
  excel.SetText(2, 2, 1.5);
  ASSERT_TRUE(excel.SaveCurWorkBookToHtml(WidePath(html).c_str(), 0));
  ASSERT_TRUE(excel.SaveCurWorkBookToMht(WidePath(mht).c_str(), 0));
  ASSERT_TRUE(excel.SaveCurWorkBookToTxt(WidePath(text).c_str(), 1));

  // xmllint ends with 0 only if it could parse the page. The redirection keeps its messages
  // visible in the test's output.
  EXPECT_EQ(zeqx_test::Run("xmllint --html --noout " + zeqx_test::ShellQuote(html) + " 2>&1"), 0);
  std::string output;
  // Reading the page and the text strictly as UTF-8 makes a wrong encoding fail the script.
  // Printing the text with repr makes tabs and line ends visible.
  ASSERT_EQ(zeqx_test::RunPython("import sys, re\n"
                                 "page = open(sys.argv[1], encoding='utf-8').read()\n"
                                 "print(len(re.findall('<table', page)), 'colspan=\"2\"' in page or \"colspan='2'\" in page)\n"
                                 "t = open(sys.argv[2], 'rb').read().decode('utf-8')\n"
                                 "print(repr(t))\n"
                                 "import email\n"
                                 "m = email.message_from_bytes(open(sys.argv[3], 'rb').read())\n"
                                 "print(m.get_content_type(), m.is_multipart())\n",
                                 zeqx_test::ShellQuote(html) + " " + zeqx_test::ShellQuote(text) + " " +
                                     zeqx_test::ShellQuote(mht),
                                 &output),
            0)
      << output;
  // There are two tables, as many as the workbook has sheets. The text holds the rows of the first
  // sheet only, with a tab between columns, and the merged title leaves an empty second field. The
  // web page archive is a multipart mail message.
  EXPECT_EQ(output, "2 True\n'标题\\t\\na\\t1.5\\n'\nmultipart/related True\n");
}

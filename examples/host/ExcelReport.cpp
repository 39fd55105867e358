// The example's calculation report: a few beams' results written into an
// Excel workbook, formatted (a merged title, borders, number formats,
// widths) and saved as a workbook, an HTML page and a text file.
#include <ZeQxBaseLib/ZeQxBaseLib.h>

#include "Example.h"

#include <cstdio>
#include <filesystem>


// Fills one sheet from the top down, then formats it and writes the files. SetOperRange picks the
// cells that the merge, sum, border, precision and background calls after it work on, so each must
// follow its own range. The counter row carries the table's end from the beam loop into the total
// and the formatting.
void ShowExcelReport() {
  std::printf("== Excel report\n");
  QX::CExcelCal excel;
  if (!excel.RunExcel(0)) {
    std::printf("Excel did not start (is the Excel server registered?)\n");
    return;
  }
  excel.SetWarning(0);
  excel.AddNewWorkbook(nullptr, 1);
  excel.SetSheetName(CString(L"梁计算"));

  excel.SetText(1, 1, CString(L"梁弯矩计算书"));
  excel.SetOperRange(1, 1, 1, 5);
  excel.ManyToOne();
  excel.SetFontStyle(14);
  excel.SetFontStyle(true);
  const wchar_t* headers[] = {L"梁", L"跨度 (m)", L"荷载 (kN/m)", L"弯矩 (kN·m)", L"结论"};
  for (long col = 1; col <= 5; ++col) excel.SetText(2, col, CString(headers[col - 1]));
  const struct {
    const wchar_t* name;
    double span, load;
  } beams[] = {{L"B1", 6.0, 12.5}, {L"B2", 7.2, 10.0}, {L"B3", 4.5, 22.0}};
  long row = 3;
  for (const auto& b : beams) {
    const double moment = b.load * b.span * b.span / 8;  // simply supported, uniform load
    excel.SetText(row, 1, CString(b.name));
    excel.SetText(row, 2, b.span);
    excel.SetText(row, 3, b.load);
    excel.SetText(row, 4, moment);
    // B1 gives 12.5 * 6.0² / 8 = 56.25 and passes; B2 gives 10.0 * 7.2² / 8 = 64.8 and does not.
    excel.SetText(row, 5, CString(moment < 60 ? L"满足" : L"不满足"));
    ++row;
  }
  excel.SetText(row, 1, CString(L"合计"));
  // After three beams row is 6: the range is rows 3 to 5 of the moment column, and the sum goes
  // below it into row 6.
  excel.SetOperRange(3, 4, row - 1, 4);
  excel.Sum(row, 4);

  // The total did not advance row, so the frame runs from the headers through the total line.
  excel.SetOperRange(2, 1, row, 5);
  excel.BorderAround(1, 1, 1, 1, 1, 1, Excel::xlContinuous, 0x00000000ul);
  excel.SetOperRange(3, 2, row, 4);
  excel.SetPrecision(2);
  excel.SetOperRange(2, 1, 2, 5);
  excel.SetBGStyle(0x00F0E0D0ul, Excel::xlSolid, 0x00000000ul);
  for (long col = 1; col <= 5; ++col) excel.SetOneRowWidth(col, col == 1 ? 8 : 14);
  excel.SetOneLineHigh(1, 24);
  excel.SetPageOrient(Excel::xlLandscape);

  const std::filesystem::path folder = ExampleFolder();
  const CString book(zeqx::Utf8ToWide((folder / "beam-report.xlsx").string()));
  const CString page(zeqx::Utf8ToWide((folder / "beam-report.html").string()));
  const CString text(zeqx::Utf8ToWide((folder / "beam-report.txt").string()));
  // The workbook and the page must be saved before the text, while the workbook is still open.
  excel.Save(book, 1);
  const bool html = excel.SaveCurWorkBookToHtml(page, 0);
  // The text save closes the workbook and quits Excel.
  const bool txt = excel.SaveCurWorkBookToTxt(text, 1);
  std::printf("%-24s %s\n", "workbook", zeqx::WideToUtf8(book.GetString()).c_str());
  std::printf("%-24s %s\n", "HTML", html ? zeqx::WideToUtf8(page.GetString()).c_str() : "(not saved)");
  std::printf("%-24s %s\n", "text", txt ? zeqx::WideToUtf8(text.GetString()).c_str() : "(not saved)");
}

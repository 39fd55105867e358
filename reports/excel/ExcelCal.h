// The Excel report writer: QX::CExcelCal starts Excel through automation,
// makes or opens a workbook, writes and formats the cells of its worksheets
// and saves the result as a workbook, an HTML page, a text file or a
// published web page. QX::COperRangeForExcel and QX::CBlockForExcel are the
// records a host hands in.
//
//   QX::CExcelCal excel;
//   if (excel.RunExcel(0)) {
//     excel.AddNewWorkbook(nullptr, 1);
//     excel.SetText(1, 1, CString(L"Total"));
//     excel.SetOperRange(1, 1, 1, 3);
//     excel.ManyToOne();
//     excel.Save(L"/tmp/report.xlsx", 1);
//     excel.ExitExcel();
//   }
//
// Rows and columns count from 1. Every call is one late-bound dispatch call
// to Excel; a failure that Excel reports reaches the host as _com_error,
// except where a member says that it catches. An object is used from the
// thread that called RunExcel.
#pragma once

#include "foundation/QXBaseLibApi.h"
#include "platform/com/ComSupport.h"
#include "platform/interfaces/Excel.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Collections.h"

namespace QX {

// A rectangle of cells by two opposite corners, in any order.
struct QXBASELIB_API COperRangeForExcel {
  long m_nStartRow;
  long m_nStartCol;
  long m_nEndRow;
  long m_nEndCol;
};

// One cell to write: its row, its column and its text.
class QXBASELIB_API CBlockForExcel {
 public:
  CBlockForExcel() : m_nRow(0), m_nCol(0) {}
  CBlockForExcel(long row, long col, const wchar_t* text) : m_nRow(row), m_nCol(col), m_strText(text) {}
  CBlockForExcel(const CBlockForExcel& other) : m_nRow(other.m_nRow), m_nCol(other.m_nCol), m_strText(other.m_strText) {}
  CBlockForExcel& operator=(const CBlockForExcel& other) {
    if (this != &other) {
      m_nRow = other.m_nRow;
      m_nCol = other.m_nCol;
      m_strText = other.m_strText;
    }
    return *this;
  }
  ~CBlockForExcel() {}

  long m_nRow;
  long m_nCol;
  CString m_strText;
};

class QXBASELIB_API CExcelCal {
 public:
  // Holds nothing; the operation range is (0, 0, 0, 0), which Excel
  // refuses, so a range operation before SetOperRange fails visibly.
  CExcelCal();
  // The same Excel objects and operation range; the copy owes COM nothing.
  CExcelCal(const CExcelCal& other);
  // Calls Release: COM is left as often as RunExcel entered it, but Excel
  // keeps running (ExitExcel quits it).
  virtual ~CExcelCal();
  // Takes the other's objects and operation range; keeps its own COM count.
  CExcelCal& operator=(const CExcelCal& other);

  // --- Application, workbooks and sheets

  // Lets go of every Excel object, then leaves COM once for each RunExcel
  // that entered it. Raises nothing; RunExcel may start Excel again.
  void Release();
  // Enters COM, starts "Excel.Application" and sets its visibility. 1, or 0
  // after the box "无法启动EXCEL！" (Excel not started) or "启动EXCEL发生异常！"
  // (Excel refused its first calls).
  int RunExcel(int visible);
  // The application's Visible; the low 16 bits of visible pass as the
  // VT_BOOL value.
  void SetVisable(int visible);
  // -1 when visible, else 0.
  int GetVisable();
  // The application's DisplayAlerts, as SetVisable; returns warn.
  int SetWarning(int warn);
  int GetWarning();
  // Adds a workbook, from templatePath when one is given (NULL or empty:
  // none), else with sheetCount worksheets; its first worksheet becomes
  // current (not activated). SheetsInNewWorkbook is set back afterwards,
  // also when the workbook cannot be added.
  void AddNewWorkbook(const wchar_t* templatePath, long sheetCount);
  // Opens a workbook file; its first worksheet becomes current. 1, or 0
  // when Excel gives no workbook.
  int Open(CString path);
  // Makes the worksheet at the 1-based index current and activates it. 1;
  // 0 without a workbook, or beyond the count (no worksheet is then
  // current).
  int GetSheet(int index);
  // Appends the names of all worksheets (names is not emptied). 1, or 0
  // without a workbook. The last worksheet is current afterwards.
  int GetAllSheetName(CStringArray& names);
  // The 1-based index of the worksheet of that name, case ignored; -1 when
  // there is none or no workbook. The match (else the last worksheet) is
  // current afterwards.
  int GetSheetIndex(CString name);
  // Renames the current worksheet; nothing for a NULL or empty name.
  void SetSheetName(wchar_t* name);
  void SetSheetName(CString name);
  // The number of rows (columns) of the current worksheet's used range:
  // a count, not the number of the last one.
  int GetRow();
  int GetColumn();

  // --- Saving, closing and page setup
  //
  // A save over an existing file sets that file aside in its folder and
  // removes it only once the new file is in place; when the save fails the
  // old file is put back.

  // Saves the current workbook under path in the normal workbook format.
  // An existing file is kept when overwrite is 0 (nothing is saved); one
  // that cannot be set aside raises CFileException* before Excel is called.
  void Save(CString path, int overwrite);
  // Saves the current workbook where it is.
  void Save();
  // Save the current workbook as HTML or as text, or publish the current
  // worksheet as a static web page. False, without calling Excel, for a
  // NULL path or an existing file that cannot be set aside; else true.
  // closeAfter nonzero then closes the workbook without saving changes
  // (the holder keeps the closed workbook), and for text also quits Excel
  // through ExitExcel.
  bool SaveCurWorkBookToHtml(const wchar_t* path, int closeAfter);
  bool SaveCurWorkBookToTxt(const wchar_t* path, int closeAfter);
  bool SaveCurWorkBookToMht(const wchar_t* path, int closeAfter);
  // Closes the current workbook with Excel's defaults; the holder keeps it.
  void CloseWorkBook();
  // Closes the current workbook, saving it to fileName when saveChanges is
  // true, and lets go of it.
  void CloseWorkBook(bool saveChanges, const wchar_t* fileName);
  // Quits Excel and calls Release; a refusal shows "退出EXCEL异常！" and
  // changes nothing.
  void ExitExcel();
  // Has no effect.
  void SetSheetZoom(short zoom);
  // The page setup of the first worksheet of the workbook last added or
  // opened. Each setter does nothing when Excel reports no active printer;
  // reading the printer raises to the host, a refused write is dropped.
  // SetPageZoom writes only 10 to 400; the centring flags pass their low
  // 16 bits as VT_BOOL.
  void SetPageZoom(short zoom);
  void SetPaperSize(Excel::XlPaperSize size);
  void SetPageOrient(Excel::XlPageOrientation orient);
  void SetCenterHorizontally(int center);
  void SetCenterVertically(int center);

  // --- Operation range, cell values and sums
  //
  // The current range (m_pRange) is the range an operation touched last.

  void SetOperRange(const COperRangeForExcel& range);
  void SetOperRange(long startRow, long startCol, long endRow, long endCol);
  // Writes a text or a number into the cell, in font size 9.
  void SetText(long row, long col, CString text);
  void SetText(long row, long col, double number);
  // The text form for each block in index order; stops at the first that
  // fails.
  void SetText(const CArray<QX::CBlockForExcel, QX::CBlockForExcel>& blocks);
  // The cell's displayed text, whole.
  CString GetText(long row, long col);
  // Selects the cell in Excel and returns the active cell's displayed text.
  CString GetCellText(long row, long col);
  // The leading number of the displayed text (_wtof), 0 when there is none.
  double GetNum(long row, long col);
  // Copies the operation range to the destination cell.
  void Copy(long row, long col);
  // The total of the values of the operation range's cells; an empty cell
  // counts 0, a value that is no number raises.
  double Sum();
  // Sum(), written into the cell as a number.
  void Sum(long row, long col);

  // --- Cell formatting: on the operation range unless said otherwise

  // Merges the range into one cell, centred both ways.
  void ManyToOne();
  void OneToMany();
  // WrapText: the low 16 bits of wrap as VT_I2.
  void AutoHH(int wrap);
  void SetStyleQX(Excel::XlHAlign horizontal, Excel::XlVAlign vertical);
  // Styles the flagged edges (top, bottom, left, right, inside horizontal,
  // inside vertical, in that order); an inside edge of a single row or
  // column is never asked for.
  void BorderAround(int top, int bottom, int left, int right, int insideHorizontal, int insideVertical,
                    Excel::XlLineStyle lineStyle, unsigned long color);
  // The number format "0." followed by decimals zeros; nothing when
  // decimals is negative.
  void SetPrecision(long decimals);
  // The number format of every cell of the worksheet (wholeSheet) or of
  // the operation range.
  void SetNumberFormat(const _variant_t& format, bool wholeSheet);
  // Sets the operation range to the columns first to last from row 1 to
  // the last used row, then its number format.
  void SetNumberFormat(long firstCol, long lastCol, const _variant_t& format);
  void SetFontStyle(CString name);
  void SetFontStyle(int size);
  void SetFontStyle(unsigned long color);
  void SetFontStyle(bool bold);
  // The font name and size of the operation range. Where its cells differ
  // Excel gives no value: the name then raises COleException* (the string
  // conversion), the size _com_error.
  CString GetFontStyle();
  long GetFontSize();
  // The width of the whole column col (despite the name) and the height of
  // the whole row; neither touches the operation or the current range.
  void SetOneRowWidth(long col, double width);
  double GetOneRowWidth(long col);
  void SetOneLineHigh(long row, double height);
  double GetOneLineHigh(long row);
  // Orientation: vertical (-4166) when vertical is nonzero, else angle.
  void SetTextStyle(int vertical, int angle);
  void SetBGStyle(unsigned long color, Excel::Constants pattern, unsigned long patternColor);

 private:
  // The operation range as an Excel range of the current worksheet.
  _com_ptr_t<Excel::Range> GetOperRange();

  _com_ptr_t<Excel::_Application> m_pApplication;
  _com_ptr_t<Excel::Workbooks> m_pWorkbooks;
  _com_ptr_t<Excel::_Workbook> m_pWorkbook;
  _com_ptr_t<Excel::Sheets> m_pWorksheets;
  _com_ptr_t<Excel::_Worksheet> m_pWorksheet;
  _com_ptr_t<Excel::PageSetup> m_pPageSetup;
  _com_ptr_t<Excel::Range> m_pRange;
  _com_ptr_t<Excel::Borders> m_pBorders;
  _com_ptr_t<Excel::Border> m_pBorder;
  IDispatchPtr m_pSpare1;  // kept for the object's layout; no operation uses them
  IDispatchPtr m_pSpare2;
  long m_nStartRow;
  long m_nStartCol;
  long m_nEndRow;
  long m_nEndCol;
  int m_nComInitCount;
};

}  // namespace QX

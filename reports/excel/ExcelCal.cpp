// QX::CExcelCal: every member is a short sequence of dispatch calls to
// Excel by DISPID. The VARIANT type of each argument is chosen by its C++
// type (see platform/com/ComSupport.h): a long goes as VT_I4, an int as
// VT_INT, a short as VT_I2, a bool as VT_BOOL, a text as VT_BSTR.
#include "reports/excel/ExcelCal.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/win32/Crt.h"
#include "platform/win32/MessageBox.h"
#include "reports/excel/SetAsideFile_p.h"

namespace QX {

namespace {

namespace M = Excel::Members;

using RangePtr = _com_ptr_t<Excel::Range>;

// A text that Excel answered; an empty text when it gave none.
CString TextOf(const _variant_t& value) {
  // A value that is not a text is converted by _bstr_t, which raises _com_error when it cannot.
  // The CString copies the characters before text goes.
  const _bstr_t text(value);
  return CString(static_cast<const wchar_t*>(text));
}

// Excel's colour values are 32 bits; an unsigned long is wider here, so
// only its low 32 bits pass, as the same VT_I4 bits.
long ColorValue(unsigned long color) { return static_cast<int32_t>(static_cast<uint32_t>(color)); }

// An integer flag sent as VT_BOOL: its low 16 bits, so 1 stays 1 and
// 65536 becomes 0, as a VARIANT_BOOL holds them.
_variant_t BoolFlag(int flag) { return _variant_t(flag, VT_BOOL); }

// A VT_BOOL that Excel answered, widened with its sign: true is -1.
int FlagOf(_variant_t value) {
  // value is a copy, so the conversion in place does not touch the caller's VARIANT.
  value.ChangeType(VT_BOOL);
  return value.boolVal;
}

// current := all cells, then the single cell (row, col) as a range of the
// worksheet: the way every written cell is reached.
void SelectOneCell(const _com_ptr_t<Excel::_Worksheet>& sheet, RangePtr& current, long row, long col) {
  // current is the caller's pointer, usually m_pRange, and ends on the cell, ready for the puts
  // that follow. Both corners are the same cell: row 3, column 2 gives the range B3:B3. Excel's
  // own selection does not move.
  current = _com_dispatch_propget(sheet, M::_Worksheet::Cells);
  const _variant_t cell1 = _com_dispatch_propget(current, M::Range::Item, row, col);
  const _variant_t cell2 = _com_dispatch_propget(current, M::Range::Item, row, col);
  current = _com_dispatch_propget(sheet, M::_Worksheet::Range, cell1, cell2);
}

// The cell (row, col) of the worksheet as it is read: Item of all cells.
RangePtr CellOf(const _com_ptr_t<Excel::_Worksheet>& sheet, long row, long col) {
  const RangePtr all = _com_dispatch_propget(sheet, M::_Worksheet::Cells);
  return RangePtr(_com_dispatch_propget(all, M::Range::Item, row, col));
}

// The whole column (Columns) or row (Rows) through the cell (row, col).
RangePtr WholeLine(const _com_ptr_t<Excel::_Worksheet>& sheet, long row, long col, DISPID columnsOrRows) {
  RangePtr line;
  // Works in a local range, so m_pRange keeps what it had. Callers pass 1 for the coordinate that
  // does not matter: row 1 for a column, column 1 for a row.
  SelectOneCell(sheet, line, row, col);
  line = _com_dispatch_propget(line, columnsOrRows);
  return line;
}

RangePtr UsedRangeOf(const _com_ptr_t<Excel::_Worksheet>& sheet) {
  return RangePtr(_com_dispatch_propget(sheet, M::_Worksheet::UsedRange));
}

// Rows (Columns) of the used range, counted.
int UsedCount(const _com_ptr_t<Excel::_Worksheet>& sheet, DISPID rowsOrColumns) {
  // Counts lines, which is not the number of the last one: a used range B3:D10 has 8 rows and 3
  // columns.
  const RangePtr lines = _com_dispatch_propget(UsedRangeOf(sheet), rowsOrColumns);
  return static_cast<long>(_com_dispatch_propget(lines, M::Range::Count));
}

void ShowError(const wchar_t* text) { MessageBoxW(nullptr, text, nullptr, MB_ICONERROR); }

// The page-setup setters' rule: nothing without an active printer (that
// read raises to the host); a refused write is dropped.
bool HasActivePrinter(const _com_ptr_t<Excel::_Application>& application) {
  return !TextOf(_com_dispatch_propget(application, M::_Application::ActivePrinter)).IsEmpty();
}

void PutPageSetup(const _com_ptr_t<Excel::PageSetup>& pageSetup, DISPID id, const _variant_t& value) {
  try {
    _com_dispatch_propput(pageSetup, id, value);
  } catch (const _com_error& error) {
    // The setters return nothing, so this report is the one trace of a refused value. Errors other
    // than _com_error pass through.
    CString line;
    line.Format(L"a page setup value was not taken (0x%08X)", static_cast<unsigned>(error.Error()));
    ReportExcelFailure(static_cast<DWORD>(error.Error()), line);
  }
}

// What the three other saves share: the old file set aside (false when it
// cannot be), save, then the old file removed; closeAfter closes the
// workbook without saving changes.
template <class SaveCall>
bool SaveReplacing(const wchar_t* path, int closeAfter, const _com_ptr_t<Excel::_Workbook>& workbook, SaveCall save) {
  if (path == nullptr) return false;
  CSetAsideFile old;
  // Comes before save so that Excel finds the path free. When save raises, Commit and the closing
  // are skipped and the error goes on to the caller.
  if (!old.SetAside(path)) return false;
  save();
  old.Commit();
  // The first argument is SaveChanges: false closes without a question, as the contents have just
  // been written.
  if (closeAfter != 0) _com_dispatch_method(workbook, M::_Workbook::Close, false, vtMissing, vtMissing);
  return true;
}

void SaveAsFormat(const _com_ptr_t<Excel::_Workbook>& workbook, const wchar_t* path, Excel::XlFileFormat format) {
  // The arguments go by position: path, format, two passwords left out, no read-only
  // recommendation, no backup, access mode unchanged, conflict handling left out, not added to the
  // recent files. vtMissing keeps the place of an argument that is not given. The enum values are
  // cast to long so that they travel as VT_I4.
  _com_dispatch_method(workbook, M::_Workbook::SaveAs, _variant_t(path), static_cast<long>(format), vtMissing,
                       vtMissing, false, false, static_cast<long>(Excel::xlNoChange), vtMissing, false, vtMissing,
                       vtMissing);
}

}  // namespace

// --- Construction, copying and COM

CExcelCal::CExcelCal() : m_nStartRow(0), m_nStartCol(0), m_nEndRow(0), m_nEndCol(0), m_nComInitCount(0) {}

// The copy shares the same Excel objects, with its own reference to each. Its COM count starts at
// 0 because the CoInitialize calls were made by other: were a count of 1 copied, two objects would
// leave COM for one entry. The copy therefore relies on COM staying entered by someone else.
CExcelCal::CExcelCal(const CExcelCal& other)
    : m_pApplication(other.m_pApplication),
      m_pWorkbooks(other.m_pWorkbooks),
      m_pWorkbook(other.m_pWorkbook),
      m_pWorksheets(other.m_pWorksheets),
      m_pWorksheet(other.m_pWorksheet),
      m_pPageSetup(other.m_pPageSetup),
      m_pRange(other.m_pRange),
      m_pBorders(other.m_pBorders),
      m_pBorder(other.m_pBorder),
      m_pSpare1(other.m_pSpare1),
      m_pSpare2(other.m_pSpare2),
      m_nStartRow(other.m_nStartRow),
      m_nStartCol(other.m_nStartCol),
      m_nEndRow(other.m_nEndRow),
      m_nEndCol(other.m_nEndCol),
      m_nComInitCount(0) {}

// Lets the references go but sends no Quit; that is the work of ExitExcel.
CExcelCal::~CExcelCal() { Release(); }

CExcelCal& CExcelCal::operator=(const CExcelCal& other) {
  if (this == &other) return *this;
  m_pApplication = other.m_pApplication;
  m_pWorkbooks = other.m_pWorkbooks;
  m_pWorkbook = other.m_pWorkbook;
  m_pWorksheets = other.m_pWorksheets;
  m_pWorksheet = other.m_pWorksheet;
  m_pPageSetup = other.m_pPageSetup;
  m_pRange = other.m_pRange;
  m_pBorders = other.m_pBorders;
  m_pBorder = other.m_pBorder;
  m_pSpare1 = other.m_pSpare1;
  m_pSpare2 = other.m_pSpare2;
  m_nStartRow = other.m_nStartRow;
  m_nStartCol = other.m_nStartCol;
  m_nEndRow = other.m_nEndRow;
  m_nEndCol = other.m_nEndCol;
  // m_nComInitCount is left out on purpose of the list above: it counts the CoInitialize calls of
  // this object, which its own Release still has to balance.
  return *this;
}

void CExcelCal::Release() {
  // Every object goes before COM is left; the application goes last.
  m_pSpare2.Release();
  m_pSpare1.Release();
  m_pBorder.Release();
  m_pBorders.Release();
  m_pRange.Release();
  m_pPageSetup.Release();
  m_pWorksheet.Release();
  m_pWorksheets.Release();
  m_pWorkbook.Release();
  m_pWorkbooks.Release();
  m_pApplication.Release();
  // One CoUninitialize for each counted entry, so two runs of RunExcel that entered COM are left
  // twice. The count ends at 0, and a second Release, such as the destructor's after ExitExcel,
  // leaves COM no further.
  for (; m_nComInitCount > 0; --m_nComInitCount) CoUninitialize();
}

// --- Application

int CExcelCal::RunExcel(int visible) {
  const HRESULT init = CoInitialize(nullptr);
  // S_FALSE means that the thread had already entered COM, yet this call still needs its own
  // CoUninitialize. A failure, such as a thread in another apartment mode, must not be balanced
  // and is not counted.
  if (init == S_OK || init == S_FALSE) ++m_nComInitCount;
  try {
    // Drops the application of an earlier run first, so a failed start does not leave the object
    // on the old one.
    m_pApplication.Release();
    CLSID clsid;
    IUnknownPtr unknown;
    // Each step runs only while hr is a success, so the single FAILED test below catches the first
    // failure of the chain. OleRun brings the object to its running state before its Application
    // interface is asked for.
    HRESULT hr = CLSIDFromProgID(Excel::kProgId, &clsid);
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (SUCCEEDED(hr)) hr = OleRun(unknown);
    if (SUCCEEDED(hr)) hr = unknown.QueryInterface(UUIDOF(Excel::_Application), reinterpret_cast<void**>(&m_pApplication));
    if (FAILED(hr)) {
      m_pApplication.Release();
      ShowError(L"无法启动EXCEL！");
      return 0;
    }
    // m_pApplication holds its own reference from QueryInterface, so the start-up pointer is no
    // longer needed.
    unknown.Release();
    m_pWorkbooks = _com_dispatch_propget(m_pApplication, M::_Application::Workbooks);
    SetVisable(visible);
  } catch (const _com_error&) {
    ShowError(L"启动EXCEL发生异常！");
    return 0;
  }
  return 1;
}

void CExcelCal::SetVisable(int visible) {
  _com_dispatch_propput(m_pApplication, M::_Application::Visible, BoolFlag(visible));
}

// A visible Excel answers -1, not 1, so test the result against 0. The same holds for GetWarning.
int CExcelCal::GetVisable() { return FlagOf(_com_dispatch_propget(m_pApplication, M::_Application::Visible)); }

int CExcelCal::SetWarning(int warn) {
  _com_dispatch_propput(m_pApplication, M::_Application::DisplayAlerts, BoolFlag(warn));
  // Answers the argument, not the earlier setting. To put the setting back later, read GetWarning
  // first; its -1 can be passed in again and means true.
  return warn;
}

int CExcelCal::GetWarning() { return FlagOf(_com_dispatch_propget(m_pApplication, M::_Application::DisplayAlerts)); }

// --- Workbooks

void CExcelCal::AddNewWorkbook(const wchar_t* templatePath, long sheetCount) {
  // SheetsInNewWorkbook is a setting of the whole application, so it is read here and put back on
  // both ways out. With a setting of 3 and a sheetCount of 1, it is 1 during Add and 3 again
  // afterwards.
  const long oldCount = _com_dispatch_propget(m_pApplication, M::_Application::SheetsInNewWorkbook);
  if (templatePath == nullptr || *templatePath == L'\0') {
    _com_dispatch_propput(m_pApplication, M::_Application::SheetsInNewWorkbook, sheetCount);
    try {
      m_pWorkbook = _com_dispatch_method(m_pWorkbooks, M::Workbooks::Add, vtMissing);
      m_pWorksheets = _com_dispatch_propget(m_pWorkbook, M::_Workbook::Worksheets);
    } catch (...) {
      // Excel keeps its own count whatever happened; the host learns of
      // the first failure, not of a failing restore.
      try {
        _com_dispatch_propput(m_pApplication, M::_Application::SheetsInNewWorkbook, oldCount);
      } catch (const _com_error& error) {
        ReportExcelFailure(static_cast<DWORD>(error.Error()),
                           L"SheetsInNewWorkbook could not be set back after a failed Add");
      }
      // Passes the first exception on unchanged, whatever its type.
      throw;
    }
    _com_dispatch_propput(m_pApplication, M::_Application::SheetsInNewWorkbook, oldCount);
  } else {
    // The new workbook takes its sheets from the template, so sheetCount plays no part here and
    // the application's setting is left alone.
    m_pWorkbook = _com_dispatch_method(m_pWorkbooks, M::Workbooks::Add, _variant_t(templatePath));
    m_pWorksheets = _com_dispatch_propget(m_pWorkbook, M::_Workbook::Worksheets);
  }
  // Sheets count from 1. Taking the first one at once gives the cell and page setup members
  // something to work on without a call of GetSheet.
  m_pWorksheet = _com_dispatch_propget(m_pWorksheets, M::Sheets::Item, 1L);
  m_pPageSetup = _com_dispatch_propget(m_pWorksheet, M::_Worksheet::PageSetup);
}

int CExcelCal::Open(CString path) {
  const _bstr_t file(path.GetString());
  // Only the path is given; the other parameters are left to Excel's defaults. A failing call
  // raises _com_error, so the 0 below stands for a call that went through but gave no workbook.
  m_pWorkbook = _com_dispatch_method(m_pWorkbooks, M::Workbooks::Open, file, vtMissing, vtMissing, vtMissing,
                                     vtMissing, vtMissing, vtMissing, vtMissing, vtMissing, vtMissing, vtMissing,
                                     vtMissing, vtMissing);
  if (!m_pWorkbook) return 0;
  m_pWorksheets = _com_dispatch_propget(m_pWorkbook, M::_Workbook::Worksheets);
  m_pWorksheet = _com_dispatch_propget(m_pWorksheets, M::Sheets::Item, 1L);
  m_pPageSetup = _com_dispatch_propget(m_pWorksheet, M::_Worksheet::PageSetup);
  return 1;
}

// --- Sheets

int CExcelCal::GetSheet(int index) {
  if (!m_pWorkbook) return 0;
  if (!m_pWorksheets) m_pWorksheets = _com_dispatch_propget(m_pWorkbook, M::_Workbook::Worksheets);
  const long count = _com_dispatch_propget(m_pWorksheets, M::Sheets::Count);
  // Answers 0 before Excel is asked for a sheet past the end, which it would refuse with an error.
  // With 3 sheets, index 4 ends here and leaves no current sheet.
  if (index > count) {
    m_pWorksheet.Release();
    return 0;
  }
  m_pWorksheet = _com_dispatch_propget(m_pWorksheets, M::Sheets::Item, static_cast<long>(index));
  if (!m_pWorksheet) return 0;
  // Makes the sheet the active one in Excel too. GetCellText depends on this, because Excel
  // selects cells only on the active sheet.
  _com_dispatch_method(m_pWorksheet, M::_Worksheet::Activate);
  return 1;
}

int CExcelCal::GetAllSheetName(CStringArray& names) {
  if (!m_pWorkbook) return 0;
  if (!m_pWorksheets) m_pWorksheets = _com_dispatch_propget(m_pWorkbook, M::_Workbook::Worksheets);
  const long count = _com_dispatch_propget(m_pWorksheets, M::Sheets::Count);
  // Names are added behind whatever the array already holds. The loop moves m_pWorksheet along, so
  // afterwards the last sheet is the current one; call GetSheet to go on with another.
  for (int i = 1; i <= count; ++i) {
    m_pWorksheet = _com_dispatch_propget(m_pWorksheets, M::Sheets::Item, i);
    if (m_pWorksheet) names.Add(TextOf(_com_dispatch_propget(m_pWorksheet, M::_Worksheet::Name)));
  }
  return 1;
}

int CExcelCal::GetSheetIndex(CString name) {
  if (!m_pWorkbook) return -1;
  if (!m_pWorksheets) m_pWorksheets = _com_dispatch_propget(m_pWorkbook, M::_Workbook::Worksheets);
  const long count = _com_dispatch_propget(m_pWorksheets, M::Sheets::Count);
  for (int i = 1; i <= count; ++i) {
    m_pWorksheet = _com_dispatch_propget(m_pWorksheets, M::Sheets::Item, i);
    // Excel does not allow two sheets whose names differ only in case, so ignoring case finds at
    // most one. The result counts from 1 and fits GetSheet; a match also stays in m_pWorksheet.
    if (m_pWorksheet && TextOf(_com_dispatch_propget(m_pWorksheet, M::_Worksheet::Name)).CompareNoCase(name) == 0)
      return i;
  }
  return -1;
}

void CExcelCal::SetSheetName(wchar_t* name) {
  // Excel accepts no empty sheet name, so such a call keeps the present one.
  if (name == nullptr || *name == L'\0') return;
  _com_dispatch_propput(m_pWorksheet, M::_Worksheet::Name, static_cast<const wchar_t*>(name));
}

void CExcelCal::SetSheetName(CString name) {
  if (name.IsEmpty()) return;
  // The other overload wants a writable pointer, which GetString does not give. The + 1 takes the
  // terminating zero along: a name of 5 characters fills 6 elements.
  std::vector<wchar_t> buffer(name.GetString(), name.GetString() + name.GetLength() + 1);
  SetSheetName(buffer.data());
}

int CExcelCal::GetRow() { return UsedCount(m_pWorksheet, M::Range::Rows); }

int CExcelCal::GetColumn() { return UsedCount(m_pWorksheet, M::Range::Columns); }

// --- Saving and closing

void CExcelCal::Save(CString path, int overwrite) {
  CFileStatus status;
  // With overwrite at 0 an existing file is kept and nothing is saved; the caller gets no sign of
  // it.
  if (CFile::GetStatus(path, status) && overwrite == 0) return;
  CSetAsideFile old;
  if (!old.SetAside(path)) {
    // Read at once, before another call can change errno. The throw below does not return, so
    // SaveAs is not reached while the old file is still in place.
    const int error = errno;
    AfxThrowFileException(CFileException::ErrnoToException(error), error, path);
  }
  // The format is fixed by xlWorkbookNormal, whatever extension the path has.
  _com_dispatch_method(m_pWorkbook, M::_Workbook::SaveAs, _variant_t(path.GetString()),
                       static_cast<long>(Excel::xlWorkbookNormal), L"", L"", static_cast<short>(0),
                       static_cast<short>(0), static_cast<long>(Excel::xlNoChange), vtMissing, vtMissing, vtMissing,
                       vtMissing);
  old.Commit();
}

void CExcelCal::Save() { _com_dispatch_method(m_pWorkbook, M::_Workbook::Save); }

bool CExcelCal::SaveCurWorkBookToHtml(const wchar_t* path, int closeAfter) {
  // The lambda holds references to path and the members. That works because SaveReplacing runs it
  // before it returns.
  return SaveReplacing(path, closeAfter, m_pWorkbook, [&] { SaveAsFormat(m_pWorkbook, path, Excel::xlHtml); });
}

bool CExcelCal::SaveCurWorkBookToTxt(const wchar_t* path, int closeAfter) {
  if (!SaveReplacing(path, closeAfter, m_pWorkbook,
                     [&] { SaveAsFormat(m_pWorkbook, path, Excel::xlCurrentPlatformText); }))
    return false;
  // Unlike the HTML and MHT saves, this one also ends Excel after closing the workbook. ExitExcel
  // releases the objects, so RunExcel has to come before further work.
  if (closeAfter != 0) ExitExcel();
  return true;
}

bool CExcelCal::SaveCurWorkBookToMht(const wchar_t* path, int closeAfter) {
  return SaveReplacing(path, closeAfter, m_pWorkbook, [&] {
    // Publishes the current worksheet alone, picked by its name, instead of saving the workbook in
    // another format. The page is a static one.
    const _variant_t sheet(TextOf(_com_dispatch_propget(m_pWorksheet, M::_Worksheet::Name)).GetString());
    const _com_ptr_t<Excel::PublishObjects> objects = _com_dispatch_propget(m_pWorkbook, M::_Workbook::PublishObjects);
    const _com_ptr_t<Excel::PublishObject> page =
        _com_dispatch_method(objects, M::PublishObjects::Add, static_cast<long>(Excel::xlSourceSheet), _bstr_t(path),
                             sheet, _variant_t(L""), static_cast<long>(Excel::xlHtmlStatic), _variant_t(L""),
                             _variant_t(L""));
    _com_dispatch_method(page, M::PublishObject::Publish, true);
  });
}

void CExcelCal::CloseWorkBook() {
  if (!m_pWorkbook) return;
  // With SaveChanges left out, Excel itself deals with unsaved changes and asks the user when its
  // alerts are on.
  _com_dispatch_method(m_pWorkbook, M::_Workbook::Close, vtMissing, vtMissing, vtMissing);
}

void CExcelCal::CloseWorkBook(bool saveChanges, const wchar_t* fileName) {
  if (!m_pWorkbook) return;
  // The file name counts only when changes are saved; otherwise its place is left open.
  _com_dispatch_method(m_pWorkbook, M::_Workbook::Close, saveChanges, saveChanges ? _variant_t(fileName) : vtMissing,
                       vtMissing);
  // With the pointer empty, members that test m_pWorkbook first, such as GetSheet, return at once.
  m_pWorkbook.Release();
}

void CExcelCal::ExitExcel() {
  try {
    // Quit has to come before Release, which drops the application pointer it is sent through.
    // When Quit raises, Release is skipped and the references stay until the destructor.
    _com_dispatch_method(m_pApplication, M::_Application::Quit);
    Release();
  } catch (const _com_error&) {
    ShowError(L"退出EXCEL异常！");
  }
}

// --- Page setup

void CExcelCal::SetSheetZoom(short /*zoom*/) {}

void CExcelCal::SetPageZoom(short zoom) {
  // Excel takes a page zoom of 10 to 400 percent: 10 and 400 pass, 9 and 401 are ignored. The
  // printer is asked first, so that read can raise even when the zoom is out of range.
  if (!HasActivePrinter(m_pApplication) || zoom < 10 || zoom > 400) return;
  PutPageSetup(m_pPageSetup, M::PageSetup::Zoom, _variant_t(zoom));
}

void CExcelCal::SetPaperSize(Excel::XlPaperSize size) {
  if (!HasActivePrinter(m_pApplication)) return;
  PutPageSetup(m_pPageSetup, M::PageSetup::PaperSize, _variant_t(static_cast<long>(size)));
}

void CExcelCal::SetPageOrient(Excel::XlPageOrientation orient) {
  if (!HasActivePrinter(m_pApplication)) return;
  PutPageSetup(m_pPageSetup, M::PageSetup::Orientation, _variant_t(static_cast<long>(orient)));
}

void CExcelCal::SetCenterHorizontally(int center) {
  if (!HasActivePrinter(m_pApplication)) return;
  PutPageSetup(m_pPageSetup, M::PageSetup::CenterHorizontally, BoolFlag(center));
}

void CExcelCal::SetCenterVertically(int center) {
  if (!HasActivePrinter(m_pApplication)) return;
  PutPageSetup(m_pPageSetup, M::PageSetup::CenterVertically, BoolFlag(center));
}

// --- Operation range, cell values and sums

void CExcelCal::SetOperRange(const COperRangeForExcel& range) {
  // Only the four numbers are stored; Excel is not asked until GetOperRange. The range thus
  // applies to whichever sheet is current at that time.
  m_nStartRow = range.m_nStartRow;
  m_nStartCol = range.m_nStartCol;
  m_nEndRow = range.m_nEndRow;
  m_nEndCol = range.m_nEndCol;
}

void CExcelCal::SetOperRange(long startRow, long startCol, long endRow, long endCol) {
  m_nStartRow = startRow;
  m_nStartCol = startCol;
  m_nEndRow = endRow;
  m_nEndCol = endCol;
}

_com_ptr_t<Excel::Range> CExcelCal::GetOperRange() {
  const RangePtr all = _com_dispatch_propget(m_pWorksheet, M::_Worksheet::Cells);
  // The two cells may be any opposite corners, as Excel spans the rectangle between them: (10, 3)
  // and (2, 1) give A2:C10. Before the first SetOperRange the corners are 0, which is no cell.
  const _variant_t cell1 = _com_dispatch_propget(all, M::Range::Item, m_nStartRow, m_nStartCol);
  const _variant_t cell2 = _com_dispatch_propget(all, M::Range::Item, m_nEndRow, m_nEndCol);
  return RangePtr(_com_dispatch_propget(m_pWorksheet, M::_Worksheet::Range, cell1, cell2));
}

void CExcelCal::SetText(long row, long col, CString text) {
  SelectOneCell(m_pWorksheet, m_pRange, row, col);
  // Excel treats a text put into Value as if it were typed: in a cell of general format "12"
  // becomes a number and "=A1" a formula.
  _com_dispatch_propput(m_pRange, M::Range::Value, _bstr_t(text.GetString()));
  const _com_ptr_t<Excel::Font> font = _com_dispatch_propget(m_pRange, M::Range::Font);
  // Every write sets the font to 9 points, so another size has to be set after the text, not
  // before it.
  _com_dispatch_propput(font, M::Font::Size, 9L);
}

void CExcelCal::SetText(long row, long col, double number) {
  SelectOneCell(m_pWorksheet, m_pRange, row, col);
  _com_dispatch_propput(m_pRange, M::Range::Value, number);
  const _com_ptr_t<Excel::Font> font = _com_dispatch_propget(m_pRange, M::Range::Font);
  _com_dispatch_propput(font, M::Font::Size, 9L);
}

void CExcelCal::SetText(const CArray<QX::CBlockForExcel, QX::CBlockForExcel>& blocks) {
  // Cells are written in the order of the array, so the last of several blocks for one cell wins.
  for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
    const CBlockForExcel& block = blocks[i];
    SetText(block.m_nRow, block.m_nCol, block.m_strText);
  }
}

CString CExcelCal::GetText(long row, long col) {
  m_pRange = CellOf(m_pWorksheet, row, col);
  // Text is what the cell displays, with its number format applied: 0.5 in a percent format reads
  // "50%". Sum reads the stored value instead.
  return TextOf(_com_dispatch_propget(m_pRange, M::Range::Text));
}

CString CExcelCal::GetCellText(long row, long col) {
  m_pRange = CellOf(m_pWorksheet, row, col);
  // Selecting any cell of a merged block makes its top left cell the active one, so the text of
  // the block is found from every cell in it. The sheet must be active, and the selection the user
  // sees moves.
  _com_dispatch_method(m_pRange, M::Range::Select);
  m_pRange = _com_dispatch_propget(m_pApplication, M::_Application::ActiveCell);
  return TextOf(_com_dispatch_propget(m_pRange, M::Range::Text));
}

// Parses the displayed text, so "12.30" gives 12.3 and a text that does not begin with a number
// gives 0.
double CExcelCal::GetNum(long row, long col) { return _wtof(GetText(row, col)); }

void CExcelCal::Copy(long row, long col) {
  m_pRange = _com_dispatch_propget(m_pWorksheet, M::_Worksheet::Cells);
  // Fetched before m_pRange turns to the source. The cell is the top left corner of the copy:
  // A1:B2 copied to row 5, column 4 fills D5:E6.
  const _variant_t destination = _com_dispatch_propget(m_pRange, M::Range::Item, row, col);
  m_pRange = GetOperRange();
  _com_dispatch_method(m_pRange, M::Range::Copy, destination);
}

double CExcelCal::Sum() {
  // The corners may come in either order, but the loops only count upwards. Start row 5 and end
  // row 2 become 2 to 5; unsorted, the loop would not run and the sum would be 0.
  const long firstRow = m_nStartRow < m_nEndRow ? m_nStartRow : m_nEndRow;
  const long lastRow = m_nStartRow < m_nEndRow ? m_nEndRow : m_nStartRow;
  const long firstCol = m_nStartCol < m_nEndCol ? m_nStartCol : m_nEndCol;
  const long lastCol = m_nStartCol < m_nEndCol ? m_nEndCol : m_nStartCol;
  double total = 0.0;
  for (long row = firstRow; row <= lastRow; ++row) {
    for (long col = firstCol; col <= lastCol; ++col) {
      m_pRange = CellOf(m_pWorksheet, row, col);
      // Value2 gives the stored number, without rounding by the format. An empty cell adds 0; a
      // text that is no number raises _com_error and ends the sum.
      total += static_cast<double>(_com_dispatch_propget(m_pRange, M::Range::Value2));
    }
  }
  return total;
}

void CExcelCal::Sum(long row, long col) {
  // The sum is complete before the cell is written, so a target inside the range counts with its
  // old value. What is written is a plain number, which does not follow later changes.
  const double total = Sum();
  SetText(row, col, total);
}

// --- Cell formatting

void CExcelCal::ManyToOne() {
  m_pRange = GetOperRange();
  // Excel keeps only the content of the top left cell of a merged block. While its alerts are on,
  // it may ask first when several cells hold data.
  _com_dispatch_method(m_pRange, M::Range::Merge, vtMissing);
  _com_dispatch_propput(m_pRange, M::Range::HorizontalAlignment, static_cast<long>(Excel::xlCenter));
  _com_dispatch_propput(m_pRange, M::Range::VerticalAlignment, static_cast<long>(Excel::xlCenter));
}

void CExcelCal::OneToMany() {
  m_pRange = GetOperRange();
  // Only the merge is undone; the centring that ManyToOne set stays.
  _com_dispatch_method(m_pRange, M::Range::UnMerge);
}

void CExcelCal::AutoHH(int wrap) {
  m_pRange = GetOperRange();
  _com_dispatch_propput(m_pRange, M::Range::WrapText, static_cast<short>(wrap));
}

void CExcelCal::SetStyleQX(Excel::XlHAlign horizontal, Excel::XlVAlign vertical) {
  m_pRange = GetOperRange();
  _com_dispatch_propput(m_pRange, M::Range::HorizontalAlignment, static_cast<long>(horizontal));
  _com_dispatch_propput(m_pRange, M::Range::VerticalAlignment, static_cast<long>(vertical));
}

void CExcelCal::BorderAround(int top, int bottom, int left, int right, int insideHorizontal, int insideVertical,
                             Excel::XlLineStyle lineStyle, unsigned long color) {
  m_pRange = GetOperRange();
  m_pBorders = _com_dispatch_propget(m_pRange, M::Range::Borders);
  // A single row has no inside horizontal edge, a single column no inside
  // vertical one: Excel is never asked for them.
  if (m_nStartRow == m_nEndRow) insideHorizontal = 0;
  if (m_nStartCol == m_nEndCol) insideVertical = 0;
  // Built after the two tests above, so that it takes up the corrected flags. An edge whose flag
  // is 0 is skipped, not cleared: a line it already has stays.
  const struct {
    int flag;
    Excel::XlBordersIndex edge;
  } edges[] = {
      {top, Excel::xlEdgeTop},
      {bottom, Excel::xlEdgeBottom},
      {left, Excel::xlEdgeLeft},
      {right, Excel::xlEdgeRight},
      {insideHorizontal, Excel::xlInsideHorizontal},
      {insideVertical, Excel::xlInsideVertical},
  };
  for (const auto& e : edges) {
    if (e.flag == 0) continue;
    m_pBorder = _com_dispatch_propget(m_pBorders, M::Borders::Item, static_cast<long>(e.edge));
    _com_dispatch_propput(m_pBorder, M::Border::LineStyle, static_cast<long>(lineStyle));
    _com_dispatch_propput(m_pBorder, M::Border::Color, ColorValue(color));
  }
}

void CExcelCal::SetPrecision(long decimals) {
  if (decimals < 0) return;
  // Two decimals give "0.00". Only the display changes: GetText then reads the rounded text, while
  // Sum still adds the full value.
  const CString format = CString(L"0.") + CString(L'0', static_cast<int>(decimals));
  m_pRange = GetOperRange();
  _com_dispatch_propput(m_pRange, M::Range::NumberFormat, _bstr_t(format.GetString()));
}

void CExcelCal::SetNumberFormat(const _variant_t& format, bool wholeSheet) {
  if (wholeSheet) {
    // The stored operation range is neither used nor changed in this case.
    m_pRange = _com_dispatch_propget(m_pWorksheet, M::_Worksheet::Cells);
  } else {
    m_pRange = GetOperRange();
  }
  _com_dispatch_propput(m_pRange, M::Range::NumberFormat, format);
}

void CExcelCal::SetNumberFormat(long firstCol, long lastCol, const _variant_t& format) {
  // Rows 1 to the last used row: the used range need not start in row 1,
  // so its row count alone would stop short.
  const RangePtr used = UsedRangeOf(m_pWorksheet);
  const long firstUsedRow = _com_dispatch_propget(used, M::Range::Row);
  const RangePtr usedRows = _com_dispatch_propget(used, M::Range::Rows);
  const long rowCount = _com_dispatch_propget(usedRows, M::Range::Count);
  // A used range that starts in row 3 and has 8 rows ends in row 3 + 8 - 1 = 10, so rows 1 to 10
  // are formatted. This replaces the operation range the caller had set, and later calls work on
  // these columns.
  SetOperRange(1, firstCol, firstUsedRow + rowCount - 1, lastCol);
  m_pRange = GetOperRange();
  _com_dispatch_propput(m_pRange, M::Range::NumberFormat, format);
}

void CExcelCal::SetFontStyle(CString name) {
  // The type of the argument alone picks the SetFontStyle overload: a CString sets the font name,
  // an int the size, an unsigned long the colour, a bool the weight. Thus 12 sets the size, but
  // 12UL the colour.
  m_pRange = GetOperRange();
  const _com_ptr_t<Excel::Font> font = _com_dispatch_propget(m_pRange, M::Range::Font);
  _com_dispatch_propput(font, M::Font::Name, _bstr_t(name.GetString()));
}

void CExcelCal::SetFontStyle(int size) {
  m_pRange = GetOperRange();
  const _com_ptr_t<Excel::Font> font = _com_dispatch_propget(m_pRange, M::Range::Font);
  _com_dispatch_propput(font, M::Font::Size, static_cast<long>(size));
}

void CExcelCal::SetFontStyle(unsigned long color) {
  m_pRange = GetOperRange();
  const _com_ptr_t<Excel::Font> font = _com_dispatch_propget(m_pRange, M::Range::Font);
  // Excel's colours hold red in the lowest byte, then green, then blue: pure red is 0x0000FF and
  // pure blue 0xFF0000.
  _com_dispatch_propput(font, M::Font::Color, ColorValue(color));
}

void CExcelCal::SetFontStyle(bool bold) {
  m_pRange = GetOperRange();
  const _com_ptr_t<Excel::Font> font = _com_dispatch_propget(m_pRange, M::Range::Font);
  _com_dispatch_propput(font, M::Font::Bold, bold ? 1L : 0L);
}

CString CExcelCal::GetFontStyle() {
  m_pRange = GetOperRange();
  const _com_ptr_t<Excel::Font> font = _com_dispatch_propget(m_pRange, M::Range::Font);
  // The MFC conversion: a name that is no text (VT_NULL over differing
  // fonts) raises COleException*, not _com_error.
  return CString(_com_dispatch_propget(font, M::Font::Name));
}

long CExcelCal::GetFontSize() {
  m_pRange = GetOperRange();
  const _com_ptr_t<Excel::Font> font = _com_dispatch_propget(m_pRange, M::Range::Font);
  // Read as a short, so a size such as 10.5 comes back as a whole number. A range with differing
  // sizes answers VT_NULL, which does not convert and raises _com_error.
  return static_cast<short>(_com_dispatch_propget(font, M::Font::Size));
}

void CExcelCal::SetOneRowWidth(long col, double width) {
  // Sets the width of column col, measured in characters of the standard font, not in points.
  // Neither m_pRange nor the operation range changes.
  _com_dispatch_propput(WholeLine(m_pWorksheet, 1, col, M::Range::Columns), M::Range::ColumnWidth, width);
}

double CExcelCal::GetOneRowWidth(long col) {
  return _com_dispatch_propget(WholeLine(m_pWorksheet, 1, col, M::Range::Columns), M::Range::ColumnWidth);
}

void CExcelCal::SetOneLineHigh(long row, double height) {
  // Row heights are in points, unlike column widths.
  _com_dispatch_propput(WholeLine(m_pWorksheet, row, 1, M::Range::Rows), M::Range::RowHeight, height);
}

double CExcelCal::GetOneLineHigh(long row) {
  return _com_dispatch_propget(WholeLine(m_pWorksheet, row, 1, M::Range::Rows), M::Range::RowHeight);
}

void CExcelCal::SetTextStyle(int vertical, int angle) {
  m_pRange = GetOperRange();
  // A nonzero vertical stacks the letters and angle is ignored. Otherwise angle is in degrees, for
  // which Excel takes -90 to 90.
  _com_dispatch_propput(m_pRange, M::Range::Orientation,
                        vertical != 0 ? static_cast<long>(Excel::xlVertical) : static_cast<long>(angle));
}

void CExcelCal::SetBGStyle(unsigned long color, Excel::Constants pattern, unsigned long patternColor) {
  m_pRange = GetOperRange();
  const _com_ptr_t<Excel::Interior> interior = _com_dispatch_propget(m_pRange, M::Range::Interior);
  // Color comes before Pattern, because setting it gives a cell without a pattern a solid fill,
  // which would replace a pattern choice of none made earlier. PatternColor colours the lines of
  // the pattern over that background.
  _com_dispatch_propput(interior, M::Interior::Color, ColorValue(color));
  _com_dispatch_propput(interior, M::Interior::Pattern, static_cast<long>(pattern));
  _com_dispatch_propput(interior, M::Interior::PatternColor, ColorValue(patternColor));
}

}  // namespace QX

// The application side of the Excel server's COM face: Application,
// Workbooks, Workbook, Sheets, Worksheet and the published sheets, and the
// entry points of the server library.
#include <cstdlib>
#include <new>

#include "platform/base/TextCodec.h"
#include "platform/com/ComServer.h"
#include "platform/win32/Printer.h"
#include "servers/excel/ExcelObjects.h"
#include "servers/excel/WorkbookFiles.h"

namespace zeqx::excel {

namespace M = Excel::Members;

// Quit is tested first because Quit also marks the open books closed, and the caller should hear
// the wider reason. Application and Workbooks pass no book to the base, so for them m_book is null
// and the quit flag alone decides.
HRESULT ExcelObject::Refusal(DispatchCall& call) const {
  if (m_app->quit) return call.Fail(kDisconnected, L"Excel has quit: the object is no longer available");
  if (m_book && m_book->closed) return call.Fail(kDisconnected, L"The workbook of this object has been closed");
  return S_OK;
}

// Takes UTF-8 text and hands back the failure code, so that a handler can refuse and leave in one
// return statement.
HRESULT Refuse(DispatchCall& call, const std::string& why) {
  return call.Fail(Excel::kRefused, Utf8ToWide(why).c_str());
}

// The order of app.books is the order of activation, with the active book last. AddBook appends,
// WorksheetObject::Activate moves its book to the end, and closing the last book makes the one
// before it active. With no book open the result is null, which callers must check.
std::shared_ptr<BookState> ActiveBook(const AppState& app) {
  return app.books.empty() ? nullptr : app.books.back();
}

namespace {

// The false makes the variant take over the reference it is given instead of adding one. Pass a
// newly made object, not a pointer whose reference somebody else will release.
_variant_t Object(IDispatch* object) { return _variant_t(object, false); }

std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

// Argument i as text; for optional arguments, `fallback` when missing.
HRESULT GetText(DispatchCall& call, UINT i, std::string& out) {
  std::wstring text;
  const HRESULT hr = call.Get(i, text);
  if (SUCCEEDED(hr)) out = Utf8(text);
  return hr;
}

// Optional argument i as an integer: fallback when missing.
HRESULT GetOptional(DispatchCall& call, UINT i, LONG& out, LONG fallback) {
  // The count is tested first, so IsMissing is asked just about arguments that were passed. An
  // argument left out in the middle of the list counts as missing too.
  if (i >= call.Count() || call.IsMissing(i)) {
    out = fallback;
    return S_OK;
  }
  // An argument that is present but cannot be read fails the call; the fallback does not hide it.
  return call.Get(i, out);
}

HRESULT GetOptional(DispatchCall& call, UINT i, bool& out, bool fallback) {
  if (i >= call.Count() || call.IsMissing(i)) {
    out = fallback;
    return S_OK;
  }
  return call.Get(i, out);
}

void CloseBook(AppState& app, const std::shared_ptr<BookState>& book) {
  // Erasing the book below drops the application's reference alone. Objects that still hold this
  // BookState keep it alive, and this flag is how their Refusal learns that the book is gone.
  book->closed = true;
  for (auto it = app.books.begin(); it != app.books.end(); ++it)
    if (*it == book) {
      // The erase invalidates the iterator, so the loop must end here. One erase is enough because
      // a book stands in the list once.
      app.books.erase(it);
      break;
    }
}

std::shared_ptr<BookState> AddBook(AppState& app, std::unique_ptr<Workbook> model) {
  auto book = std::make_shared<BookState>();
  book->model = std::move(model);
  // Appending also makes the new book the active one, since ActiveBook takes the last entry.
  app.books.push_back(book);
  return book;
}

// --- PublishObject, PublishObjects

class PublishObject final : public ExcelObject {
 public:
  PublishObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet, std::string path)
      : ExcelObject(Table(), UUIDOF(Excel::PublishObject), std::move(app), std::move(book)), m_sheet(sheet),
        m_path(std::move(path)) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(M::PublishObject::kInterface,
                                     {Live<&PublishObject::Publish>(M::PublishObject::Publish, kMethod, L"Publish", 0, 1)});
    return table;
  }
  // Create false would add to an existing page in Excel; a static page is
  // written whole either way.
  HRESULT Publish(DispatchCall& call) {
    bool create = false;
    if (HRESULT hr = GetOptional(call, 0, create, false); FAILED(hr)) return hr;
    // The page shows the sheet as it is at this moment, not as it was when PublishObjects.Add made
    // this object. The Create argument is read above just so that an unusable value fails the
    // call.
    PublishSheet(*m_sheet, m_path);
    return S_OK;
  }

 private:
  // Not counted: the sheet comes from the book's model, and the m_book held by the base keeps that
  // book alive as long as this object.
  Worksheet* m_sheet;
  std::string m_path;
};

class PublishObjects final : public ExcelObject {
 public:
  PublishObjects(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book)
      : ExcelObject(Table(), UUIDOF(Excel::PublishObjects), std::move(app), std::move(book)) {}
  static const DispatchTable& Table() {
    // The 2 and 7 correspond to the argument list described below: SourceType and Filename are
    // read without a look at Count, and the rest are treated as optional.
    static const DispatchTable table(M::PublishObjects::kInterface,
                                     {Live<&PublishObjects::Add>(M::PublishObjects::Add, kMethod, L"Add", 2, 7)});
    return table;
  }
  // SourceType, Filename, Sheet, Source, HtmlType, DivID, Title: a whole
  // sheet as a static page is what the server publishes.
  HRESULT Add(DispatchCall& call) {
    LONG sourceType = 0, htmlType = 0;
    std::string path, sheetName;
    if (HRESULT hr = call.Get(0, sourceType); FAILED(hr)) return hr;
    if (HRESULT hr = GetText(call, 1, path); FAILED(hr)) return hr;
    if (sourceType != Excel::xlSourceSheet) return Refuse(call, "Only a whole sheet (SourceType 1) can be published");
    // Sheet may be absent as far as the table is concerned, but a whole sheet cannot be found
    // without its name, so its absence is refused here with a clear reason.
    if (call.Count() < 3 || call.IsMissing(2)) return Refuse(call, "The sheet to publish is not named");
    if (HRESULT hr = GetText(call, 2, sheetName); FAILED(hr)) return hr;
    if (HRESULT hr = GetOptional(call, 4, htmlType, Excel::xlHtmlStatic); FAILED(hr)) return hr;
    if (htmlType != Excel::xlHtmlStatic) return Refuse(call, "Only static pages (HtmlType 0) can be published");
    if (path.empty()) return Refuse(call, "The page has no file name");
    // The name is resolved once, here. The new object holds the sheet itself, so renaming the
    // sheet between Add and Publish does not matter.
    Worksheet* sheet = m_book->model->FindSheet(sheetName);
    if (!sheet) return Refuse(call, "There is no sheet named " + sheetName);
    // Nothing has been written yet; the file appears when the caller runs Publish on the returned
    // object.
    return call.Return(Object(new PublishObject(m_app, m_book, sheet, path)));
  }
};

// --- Worksheet

class WorksheetObject final : public ExcelObject {
 public:
  WorksheetObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet)
      : ExcelObject(Table(), UUIDOF(Excel::_Worksheet), std::move(app), std::move(book)), m_sheet(sheet) {}
  static const DispatchTable& Table() {
    namespace W = M::_Worksheet;
    // Name is entered twice under one member id, once for reading and once for writing, and the
    // kGet or kPut flag tells the two handlers apart. The table is a function-local static, built
    // on first use and shared by all worksheet objects.
    static const DispatchTable table(
        W::kInterface,
        {Live<&WorksheetObject::GetName>(W::Name, kGet, L"Name", 0),
         Live<&WorksheetObject::PutName>(W::Name, kPut, L"Name", 1),
         Live<&WorksheetObject::GetRange>(W::Range, kGetOrMethod, L"Range", 1, 2),
         Live<&WorksheetObject::GetCells>(W::Cells, kGetOrMethod, L"Cells", 0),
         Live<&WorksheetObject::Activate>(W::Activate, kMethod, L"Activate", 0),
         Live<&WorksheetObject::GetUsedRange>(W::UsedRange, kGet, L"UsedRange", 0),
         Live<&WorksheetObject::GetPageSetup>(W::PageSetup, kGet, L"PageSetup", 0)});
    return table;
  }
  // Built from the current name at each call, so the label follows a rename.
  std::wstring JournalLabel() const override { return L"Worksheet " + Utf8ToWide(m_sheet->name()); }

  HRESULT GetName(DispatchCall& call) { return call.Return(Utf8ToWide(m_sheet->name()).c_str()); }
  HRESULT PutName(DispatchCall& call) {
    std::string name;
    if (HRESULT hr = GetText(call, 0, name); FAILED(hr)) return hr;
    m_book->model->RenameSheet(*m_sheet, name);
    return S_OK;
  }
  // Cell1 and Cell2: ranges of this sheet or addresses ("B4", "A1:C3");
  // the result is the rectangle that holds both, whatever their order.
  HRESULT GetRange(DispatchCall& call) {
    // The box grows argument by argument. Range("C3", "A1:B2") starts as rows 3 to 3 and columns 3
    // to 3, then takes in rows 1 to 2 and columns 1 to 2, and ends as A1:C3.
    Rect box{};
    for (UINT i = 0; i < call.Count(); ++i) {
      // The first argument is not skipped even when missing, because it is what gives the box its
      // starting value.
      if (i > 0 && call.IsMissing(i)) continue;
      Rect part;
      if (V_VT(&call.Arg(i)) == VT_BSTR) {
        std::string address;
        if (HRESULT hr = GetText(call, i, address); FAILED(hr)) return hr;
        if (!ParseAddress(address, part)) return Refuse(call, "Not a cell address of this sheet: " + address);
      } else {
        RangeRef ref;
        if (HRESULT hr = GetRangeArg(call, i, ref); FAILED(hr)) return hr;
        // A Rect holds rows and columns but no sheet, so without this test a corner on another
        // sheet would silently be read as the same cells of this one.
        if (ref.sheet != m_sheet) return Refuse(call, "A corner of the range lies on another sheet");
        part = ref.rect;
      }
      // The first part is taken as it stands. Merging it with the zeroed box would pull the top
      // left corner to row 0, column 0, while rows and columns count from 1.
      box = i == 0 ? part
                   : Rect{std::min(box.r1, part.r1), std::min(box.c1, part.c1), std::max(box.r2, part.r2),
                          std::max(box.c2, part.c2)};
    }
    return call.Return(Object(NewRange(m_app, m_book, m_sheet, box)));
  }
  HRESULT GetCells(DispatchCall& call) {
    return call.Return(Object(NewRange(m_app, m_book, m_sheet, Rect{1, 1, kMaxRows, kMaxColumns})));
  }
  HRESULT Activate(DispatchCall&) {
    m_book->model->Activate(*m_sheet);
    // Activating a sheet also brings its workbook forward.
    auto& books = m_app->books;
    for (auto it = books.begin(); it != books.end(); ++it)
      if (*it == m_book) {
        // The book has to leave its old place before it is appended, or it would be listed twice
        // and CloseBook would remove just one entry. The object's own m_book keeps it alive in
        // between.
        books.erase(it);
        break;
      }
    books.push_back(m_book);
    return S_OK;
  }
  HRESULT GetUsedRange(DispatchCall& call) {
    return call.Return(Object(NewRange(m_app, m_book, m_sheet, m_sheet->UsedRange())));
  }
  HRESULT GetPageSetup(DispatchCall& call) { return call.Return(Object(NewPageSetup(m_app, m_book, m_sheet))); }

 private:
  // Reads "B4" or "C3:A1" into a rectangle with its corners in order: "C3:A1" gives rows 1 to 3
  // and columns 1 to 3. When it returns false, out is untouched.
  static bool ParseAddress(const std::string& address, Rect& out) {
    const size_t colon = address.find(':');
    uint32_t r1, c1, r2, c2;
    // Without a colon the position is npos, and substr then yields the whole address.
    if (!ParseCellName(address.substr(0, colon), r1, c1)) return false;
    r2 = r1, c2 = c1;
    if (colon != std::string::npos && !ParseCellName(address.substr(colon + 1), r2, c2)) return false;
    out = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    return true;
  }

  Worksheet* m_sheet;
};

// --- Sheets

class SheetsObject final : public ExcelObject {
 public:
  SheetsObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book)
      : ExcelObject(Table(), UUIDOF(Excel::Sheets), std::move(app), std::move(book)) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(M::Sheets::kInterface,
                                     {Live<&SheetsObject::GetCount>(M::Sheets::Count, kGet, L"Count", 0),
                                      Live<&SheetsObject::GetItem>(M::Sheets::Item, kGetOrMethod, L"Item", 1)});
    return table;
  }
  HRESULT GetCount(DispatchCall& call) { return call.Return(static_cast<long>(m_book->model->SheetCount())); }
  // Index: a number from 1 (VT_I4, VT_INT or any that converts) or a name.
  HRESULT GetItem(DispatchCall& call) {
    Worksheet* sheet = nullptr;
    // A string is taken as a name even when it looks like a number: "2" looks for a sheet called
    // 2, not for the second sheet.
    if (V_VT(&call.Arg(0)) == VT_BSTR) {
      std::string name;
      if (HRESULT hr = GetText(call, 0, name); FAILED(hr)) return hr;
      sheet = m_book->model->FindSheet(name);
    } else {
      LONG index = 0;
      if (HRESULT hr = call.Get(0, index); FAILED(hr)) return hr;
      // The lower bound matters: 0 would pass the count test and wrap round to a huge index when 1
      // is taken off. With three sheets, 3 reaches Sheet(2), and both 0 and 4 end in
      // DISP_E_BADINDEX.
      if (index >= 1 && static_cast<size_t>(index) <= m_book->model->SheetCount())
        sheet = &m_book->model->Sheet(static_cast<size_t>(index) - 1);
    }
    if (!sheet) return DISP_E_BADINDEX;
    return call.Return(Object(NewWorksheet(m_app, m_book, sheet)));
  }
};

// --- Workbook

class WorkbookObject final : public ExcelObject {
 public:
  WorkbookObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book)
      : ExcelObject(Table(), UUIDOF(Excel::_Workbook), std::move(app), std::move(book)) {}
  static const DispatchTable& Table() {
    namespace B = M::_Workbook;
    static const DispatchTable table(
        B::kInterface, {Live<&WorkbookObject::GetWorksheets>(B::Worksheets, kGet, L"Worksheets", 0),
                        Live<&WorkbookObject::SaveAs>(B::SaveAs, kMethod, L"SaveAs", 0, 12),
                        Live<&WorkbookObject::Save>(B::Save, kMethod, L"Save", 0),
                        Live<&WorkbookObject::Close>(B::Close, kMethod, L"Close", 0, 3),
                        Live<&WorkbookObject::GetPublishObjects>(B::PublishObjects, kGet, L"PublishObjects", 0)});
    return table;
  }
  std::wstring JournalLabel() const override { return L"Workbook " + Utf8ToWide(m_book->model->name()); }

  // Each call makes a new collection object, but these share one BookState, so whatever must last
  // between calls belongs there and not in the object.
  HRESULT GetWorksheets(DispatchCall& call) { return call.Return(Object(new SheetsObject(m_app, m_book))); }
  HRESULT GetPublishObjects(DispatchCall& call) { return call.Return(Object(new PublishObjects(m_app, m_book))); }

  // Filename, FileFormat, Password, WriteResPassword, ... The normal
  // format writes xlsx and makes the file the workbook's own; HTML and
  // text write a copy and the workbook keeps its name, file and format.
  HRESULT SaveAs(DispatchCall& call) {
    // The table lets SaveAs through with no arguments, so the missing name is caught here and gets
    // its own message.
    if (call.Count() < 1 || call.IsMissing(0)) return Refuse(call, "SaveAs needs a file name");
    std::string path;
    if (HRESULT hr = GetText(call, 0, path); FAILED(hr)) return hr;
    if (path.empty()) return Refuse(call, "SaveAs needs a file name");
    LONG format = 0;
    if (HRESULT hr = GetOptional(call, 1, format, Excel::xlWorkbookNormal); FAILED(hr)) return hr;
    // A password cannot be honoured, and a file saved without the asked
    // protection must not look protected: refuse it.
    for (UINT i : {2u, 3u}) {
      std::string password;
      if (i < call.Count() && !call.IsMissing(i)) {
        if (HRESULT hr = GetText(call, i, password); FAILED(hr)) return hr;
        if (!password.empty()) return Refuse(call, "This Excel cannot protect a file with a password");
      }
    }
    switch (format) {
      case Excel::xlWorkbookNormal:
      case Excel::xlOpenXMLWorkbook:
        SaveXlsx(*m_book->model, path);
        // Done after SaveXlsx has returned, so the path is not taken over before the file is
        // written. Save later writes to this path, and Workbooks.Open compares against it to find
        // a book that is already open.
        m_book->model->SetSavedPath(path);
        return S_OK;
      case Excel::xlHtml: SaveHtml(*m_book->model, path); return S_OK;
      // Text takes the active sheet alone, while the other formats are given the whole model.
      case Excel::xlCurrentPlatformText: SaveText(m_book->model->ActiveSheet(), path); return S_OK;
      default: return Refuse(call, "This file format cannot be written: " + std::to_string(format));
    }
  }
  HRESULT Save(DispatchCall& call) {
    if (m_book->model->path().empty())
      return Refuse(call, "The workbook has not been saved anywhere yet: use SaveAs");
    SaveXlsx(*m_book->model, m_book->model->path());
    return S_OK;
  }
  // SaveChanges, Filename, RouteWorkbook. With SaveChanges missing there is
  // nobody to ask, so nothing is saved.
  HRESULT Close(DispatchCall& call) {
    bool save = false;
    if (HRESULT hr = GetOptional(call, 0, save, false); FAILED(hr)) return hr;
    if (save) {
      // The book's own file is the default, and a Filename argument replaces it. If neither gives
      // a path, the call is refused before CloseBook, so the book stays open and its content is
      // not lost.
      std::string path = m_book->model->path();
      if (call.Count() >= 2 && !call.IsMissing(1))
        if (HRESULT hr = GetText(call, 1, path); FAILED(hr)) return hr;
      if (path.empty()) return Refuse(call, "The workbook has no file to be saved to");
      SaveXlsx(*m_book->model, path);
      m_book->model->SetSavedPath(path);
    }
    // Comes last: the early returns above leave the book open, so a caller whose save was refused
    // can try again with another name.
    CloseBook(*m_app, m_book);
    return S_OK;
  }
};

// --- Workbooks

class WorkbooksObject final : public ExcelObject {
 public:
  explicit WorkbooksObject(std::shared_ptr<AppState> app)
      : ExcelObject(Table(), UUIDOF(Excel::Workbooks), std::move(app), nullptr) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(M::Workbooks::kInterface,
                                     {Live<&WorkbooksObject::Add>(M::Workbooks::Add, kMethod, L"Add", 0, 1),
                                      Live<&WorkbooksObject::Open>(M::Workbooks::Open, kMethod, L"Open", 1, 15)});
    return table;
  }
  // Template missing: SheetsInNewWorkbook empty sheets. A path: a new,
  // unsaved workbook made from that file.
  HRESULT Add(DispatchCall& call) {
    std::unique_ptr<Workbook> model;
    // The number is used up before the template is read, so an Add that fails afterwards leaves a
    // gap in the names and no number is given twice.
    const std::string name = "Book" + std::to_string(m_app->nextBook++);
    if (call.Count() == 0 || call.IsMissing(0)) {
      model = std::make_unique<Workbook>(name, static_cast<int>(m_app->sheetsInNewWorkbook));
    } else {
      std::string path;
      if (HRESULT hr = GetText(call, 0, path); FAILED(hr)) return hr;
      model = ReadXlsx(path);
      // A book read from a template must not keep the template's path, or a plain Save would
      // overwrite the template.
      model->SetUnsaved(name);
    }
    return call.Return(Object(NewWorkbook(m_app, AddBook(*m_app, std::move(model)))));
  }
  // Filename and fourteen optional arguments that a stored workbook needs none of.
  HRESULT Open(DispatchCall& call) {
    std::string path;
    if (HRESULT hr = GetText(call, 0, path); FAILED(hr)) return hr;
    // A file that is already open is answered with a new object over the same BookState, so
    // changes made through one are seen through the other. Paths are compared as exact text.
    for (const auto& book : m_app->books)
      if (book->model->path() == path) return call.Return(Object(NewWorkbook(m_app, book)));
    return call.Return(Object(NewWorkbook(m_app, AddBook(*m_app, ReadXlsx(path)))));
  }
};

// --- Application

class Application final : public ExcelObject {
 public:
  // Each Application makes its own AppState, so two of them share neither books nor settings.
  // Child objects receive the same shared_ptr, which keeps the state alive for them after the
  // Application object itself is released.
  Application() : ExcelObject(Table(), UUIDOF(Excel::_Application), std::make_shared<AppState>(), nullptr) {}
  static const DispatchTable& Table() {
    namespace A = M::_Application;
    static const DispatchTable table(
        A::kInterface,
        {Live<&Application::GetWorkbooks>(A::Workbooks, kGet, L"Workbooks", 0),
         Live<&Application::GetVisible>(A::Visible, kGet, L"Visible", 0),
         Live<&Application::PutVisible>(A::Visible, kPut, L"Visible", 1),
         Live<&Application::GetDisplayAlerts>(A::DisplayAlerts, kGet, L"DisplayAlerts", 0),
         Live<&Application::PutDisplayAlerts>(A::DisplayAlerts, kPut, L"DisplayAlerts", 1),
         Live<&Application::GetSheetsInNewWorkbook>(A::SheetsInNewWorkbook, kGet, L"SheetsInNewWorkbook", 0),
         Live<&Application::PutSheetsInNewWorkbook>(A::SheetsInNewWorkbook, kPut, L"SheetsInNewWorkbook", 1),
         Live<&Application::GetActiveCell>(A::ActiveCell, kGet, L"ActiveCell", 0),
         Live<&Application::GetActivePrinter>(A::ActivePrinter, kGet, L"ActivePrinter", 0),
         Live<&Application::Quit>(A::Quit, kMethod, L"Quit", 0)});
    return table;
  }

  HRESULT GetWorkbooks(DispatchCall& call) { return call.Return(Object(NewWorkbooks(m_app))); }
  HRESULT GetVisible(DispatchCall& call) { return call.Return(m_app->visible); }
  // Reads straight into the shared state, and the outcome of the conversion is the result of the
  // call.
  HRESULT PutVisible(DispatchCall& call) { return call.Get(0, m_app->visible); }
  HRESULT GetDisplayAlerts(DispatchCall& call) { return call.Return(m_app->displayAlerts); }
  HRESULT PutDisplayAlerts(DispatchCall& call) { return call.Get(0, m_app->displayAlerts); }
  HRESULT GetSheetsInNewWorkbook(DispatchCall& call) { return call.Return(m_app->sheetsInNewWorkbook); }
  HRESULT PutSheetsInNewWorkbook(DispatchCall& call) {
    // Read into a local first, so that a value outside 1 to 255 never reaches the state that
    // Workbooks.Add builds its empty sheets from.
    LONG count = 0;
    if (HRESULT hr = call.Get(0, count); FAILED(hr)) return hr;
    if (count < 1 || count > 255) return Refuse(call, "SheetsInNewWorkbook must be from 1 to 255");
    m_app->sheetsInNewWorkbook = count;
    return S_OK;
  }
  HRESULT GetActiveCell(DispatchCall& call) {
    const auto book = ActiveBook(*m_app);
    if (!book) return Refuse(call, "There is no active workbook");
    Worksheet& sheet = book->model->ActiveSheet();
    auto it = book->activeCells.find(&sheet);
    // A sheet without an entry in activeCells has A1, row 1 and column 1, as its active cell. The
    // pair is copied, so nothing here refers into the map afterwards.
    const auto [r, c] = it == book->activeCells.end() ? std::make_pair(1u, 1u) : it->second;
    return call.Return(Object(NewRange(m_app, book, &sheet, Rect{r, c, r, c})));
  }
  HRESULT GetActivePrinter(DispatchCall& call) { return call.Return(DefaultPrinterName().c_str()); }
  // Every workbook closes unsaved, and every object of this Excel refuses
  // what comes after.
  HRESULT Quit(DispatchCall&) {
    // The books must be marked before the list is cleared, since the list is the way to reach
    // them. Objects that still hold one then see it closed, and the quit flag covers those that
    // have no book.
    for (const auto& book : m_app->books) book->closed = true;
    m_app->books.clear();
    m_app->quit = true;
    return S_OK;
  }
};

}  // namespace

// The classes above sit in an unnamed namespace, so other source files make these objects through
// the three functions here. Each returns a new object whose reference the caller must take over,
// as Object() does.
IDispatch* NewWorkbooks(std::shared_ptr<AppState> app) { return new WorkbooksObject(std::move(app)); }
IDispatch* NewWorkbook(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book) {
  return new WorkbookObject(std::move(app), std::move(book));
}
IDispatch* NewWorksheet(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet) {
  return new WorksheetObject(std::move(app), std::move(book), sheet);
}

}  // namespace zeqx::excel

namespace {
// With nothrow, lack of memory for the object gives a null pointer instead of an exception. The
// cast names IDispatch as the path by which the object is turned into an IUnknown.
IUnknown* CreateApplication() { return static_cast<IDispatch*>(new (std::nothrow) zeqx::excel::Application()); }
}  // namespace

// Ties the class id and the program id to CreateApplication. Each object that function makes is a
// separate Excel with its own state.
ZEQX_COM_SERVER(Excel::CLSID_Application, Excel::kProgId, L"Excel stand-in over a workbook model", CreateApplication)

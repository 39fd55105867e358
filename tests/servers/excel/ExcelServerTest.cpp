// The Excel server as a client reaches it: by ProgID and IDispatch, each
// member by Excel's DISPID, with Excel's VARIANT types and errors, and the
// files it saves opened by independent readers.
#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "platform/com/DispatchJournal.h"
#include "platform/interfaces/Excel.h"
#include "support/ServerRegistry.h"
#include "support/TestSupport.h"

namespace {

namespace M = Excel::Members;
using zeqx_test::RunPython;
using zeqx_test::ShellQuote;

// Exercises the Excel server purely through IDispatch, as a late-bound client would. The fixture
// registers the server library, creates Excel.Application and keeps its Workbooks collection; from
// there the helpers walk from workbook to sheet to range, each step a property get that returns a
// new object. Obj and Text check the VARIANT type on the way, and Fails turns a raised _com_error
// into an HRESULT that can be compared. Saved files are read back by Python, xmllint or the server
// itself. This constant is the error expected from objects whose workbook or application has gone.
constexpr HRESULT kDisconnected = static_cast<HRESULT>(0x80010108L);

// A wrong type is recorded as a failure and gives a null pointer, so the test goes on. The
// returned pointer holds its own reference and may outlive the VARIANT it came from.
IDispatchPtr Obj(const _variant_t& v) {
  EXPECT_EQ(V_VT(&v), VT_DISPATCH);
  return IDispatchPtr(V_VT(&v) == VT_DISPATCH ? V_DISPATCH(&v) : nullptr);
}

// The HRESULT (and for Excel's refusals the description) a call raises.
template <class F>
HRESULT Fails(F&& f, std::wstring* description = nullptr) {
  try {
    f();
  } catch (const _com_error& e) {
    // An absent description becomes an empty string, since building a std::wstring from a null
    // pointer is undefined.
    if (description) {
      const _bstr_t text = e.Description();
      *description = !text ? L"" : static_cast<const wchar_t*>(text);
    }
    return e.Error();
  }
  // On success the description is left as it was, so a caller that checks it should pass a fresh
  // string for each call.
  return S_OK;
}

// By COM convention a null BSTR is an empty string, so it is read as one and not as an error.
std::wstring Text(const _variant_t& v) {
  EXPECT_EQ(V_VT(&v), VT_BSTR);
  return V_VT(&v) == VT_BSTR && V_BSTR(&v) ? std::wstring(V_BSTR(&v)) : std::wstring();
}

class ExcelServer : public zeqx_test::ServerTest {
 protected:
  // The library has to be registered before CreateInstance can find the ProgID. ASSERT stops at
  // the first step that fails, because the later ones need its result.
  void SetUp() override {
    ServerTest::SetUp();
    ASSERT_TRUE(m_servers.Register(zeqx_test::ServerRegistry::Library("libZeQxExcelServer.so")));
    ASSERT_EQ(m_app.CreateInstance(L"Excel.Application"), S_OK);
    m_books = Obj(_com_dispatch_propget(m_app, M::_Application::Workbooks));
  }
  // The pointers are released by hand because members would otherwise live until the fixture is
  // destroyed, which is after the base TearDown has run.
  void TearDown() override {
    m_books.Release();
    m_app.Release();
    ServerTest::TearDown();
  }
  // The missing argument means that no template is given, so the new workbook is blank and gets
  // its sheet count from SheetsInNewWorkbook.
  IDispatchPtr AddBook() { return Obj(_com_dispatch_method(m_books, M::Workbooks::Add, vtMissing)); }
  // The index counts from 1. Each call goes through the Worksheets collection again and makes two
  // dispatch calls, which the journal test relies on.
  IDispatchPtr Sheet(IDispatch* book, long index) {
    const IDispatchPtr sheets = Obj(_com_dispatch_propget(book, M::_Workbook::Worksheets));
    return Obj(_com_dispatch_propget(sheets, M::Sheets::Item, index));
  }
  // Row and column count from 1. The cell is reached as an item of the range that covers the whole
  // sheet.
  IDispatchPtr Cell(IDispatch* sheet, long row, long col) {
    const IDispatchPtr cells = Obj(_com_dispatch_propget(sheet, M::_Worksheet::Cells));
    return Obj(_com_dispatch_propget(cells, M::Range::Item, row, col));
  }
  IDispatchPtr Range(IDispatch* sheet, const wchar_t* address) {
    return Obj(_com_dispatch_propget(sheet, M::_Worksheet::Range, address));
  }
  // Reads a property that takes no arguments and returns an object. Despite the parameter's name
  // it is also used on workbooks and sheets.
  static IDispatchPtr Part(IDispatch* range, DISPID id) { return Obj(_com_dispatch_propget(range, id)); }
  // The file format comes from the number passed, not from the extension: one test saves a
  // workbook under a name ending in .xls and reads it back as xlsx.
  void SaveAs(IDispatch* book, const std::string& path, long format) {
    const std::wstring name = zeqx::Utf8ToWide(path);
    _com_dispatch_method(book, M::_Workbook::SaveAs, name.c_str(), format, L"", L"", short(0), short(0), 1L,
                         vtMissing, vtMissing, vtMissing, vtMissing);
  }
  IDispatchPtr Open(const std::string& path) {
    const std::wstring name = zeqx::Utf8ToWide(path);
    return Obj(_com_dispatch_method(m_books, M::Workbooks::Open, name.c_str(), vtMissing, vtMissing, vtMissing,
                                    vtMissing, vtMissing, vtMissing, vtMissing, vtMissing, vtMissing, vtMissing,
                                    vtMissing, vtMissing));
  }

  IDispatchPtr m_app;
  IDispatchPtr m_books;
  zeqx_test::TempDir m_dir;
};

TEST_F(ExcelServer, ObjectsAnswerTheirInterfaces) {
  const IDispatchPtr book = AddBook();
  const IDispatchPtr sheet = Sheet(book, 1);
  const IDispatchPtr cell = Cell(sheet, 1, 1);
  const IDispatchPtr borders = Part(cell, M::Range::Borders);
  // Publish is not called on this object; it is only needed for the interface check below.
  const IDispatchPtr published = Obj(_com_dispatch_method(Part(book, M::_Workbook::PublishObjects), M::PublishObjects::Add,
                                                          1L, L"/tmp/never-written.htm", L"Sheet1", L"", 0L, L"", L""));
  const struct {
    IDispatchPtr object;
    IID iid;
  } cases[] = {
      {m_app, UUIDOF(Excel::_Application)},
      {m_books, UUIDOF(Excel::Workbooks)},
      {book, UUIDOF(Excel::_Workbook)},
      {Part(book, M::_Workbook::Worksheets), UUIDOF(Excel::Sheets)},
      {sheet, UUIDOF(Excel::_Worksheet)},
      {cell, UUIDOF(Excel::Range)},
      {Part(cell, M::Range::Font), UUIDOF(Excel::Font)},
      {Part(cell, M::Range::Interior), UUIDOF(Excel::Interior)},
      {borders, UUIDOF(Excel::Borders)},
      {Obj(_com_dispatch_propget(borders, M::Borders::Item, 7L)), UUIDOF(Excel::Border)},
      {Part(sheet, M::_Worksheet::PageSetup), UUIDOF(Excel::PageSetup)},
      {Part(book, M::_Workbook::PublishObjects), UUIDOF(Excel::PublishObjects)},
      {published, UUIDOF(Excel::PublishObject)},
  };
  for (const auto& c : cases) {
    // The null start value keeps the Release below from running on a stray pointer if the query
    // fails without setting it.
    IUnknown* got = nullptr;
    EXPECT_EQ(c.object->QueryInterface(c.iid, reinterpret_cast<void**>(&got)), S_OK);
    if (got) got->Release();
    // Each object is what it is and nothing else.
    EXPECT_EQ(c.object->QueryInterface(UUIDOF(Excel::Range), reinterpret_cast<void**>(&got)),
              c.iid == UUIDOF(Excel::Range) ? S_OK : E_NOINTERFACE);
    // After the first query got still holds a pointer that has been released. This line relies on
    // the COM rule that a refused QueryInterface sets its output to null.
    if (got) got->Release();
  }
  EXPECT_EQ(Fails([&] { _com_dispatch_propget(m_app, 0x7777); }), DISP_E_MEMBERNOTFOUND);
}

TEST_F(ExcelServer, ApplicationProperties) {
  // 2 is neither of the two proper VARIANT_BOOL values, 0 and -1. The server has to take any
  // non-zero value as true and give back VARIANT_TRUE.
  _com_dispatch_propput(m_app, M::_Application::DisplayAlerts, _variant_t(short(2), VT_BOOL));
  const _variant_t alerts = _com_dispatch_propget(m_app, M::_Application::DisplayAlerts);
  EXPECT_EQ(V_VT(&alerts), VT_BOOL);
  EXPECT_EQ(V_BOOL(&alerts), VARIANT_TRUE);
  _com_dispatch_propput(m_app, M::_Application::Visible, _variant_t(short(0), VT_BOOL));
  // GetVARIANT refers into the temporary that the call returned. It lives until the end of the
  // full expression, so the value must be read within the same statement, as it is throughout
  // these tests.
  EXPECT_EQ(V_BOOL(&_com_dispatch_propget(m_app, M::_Application::Visible).GetVARIANT()), 0);
  // 0 and 256 lie just outside the permitted counts. The refusal must name the property, so that a
  // user can tell which setting was wrong.
  for (long bad : {0L, 256L, -1L}) {
    std::wstring why;
    EXPECT_EQ(Fails([&] { _com_dispatch_propput(m_app, M::_Application::SheetsInNewWorkbook, bad); }, &why),
              Excel::kRefused);
    EXPECT_NE(why.find(L"SheetsInNewWorkbook"), std::wstring::npos);
  }
  _com_dispatch_propput(m_app, M::_Application::SheetsInNewWorkbook, 3L);
  const _variant_t count = _com_dispatch_propget(m_app, M::_Application::SheetsInNewWorkbook);
  EXPECT_EQ(V_VT(&count), VT_I4);
  EXPECT_EQ(V_I4(&count), 3);
  // The new count applies to workbooks added afterwards: this one gets three sheets, and the last
  // is called Sheet3.
  const IDispatchPtr sheets = Part(AddBook(), M::_Workbook::Worksheets);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(sheets, M::Sheets::Count).GetVARIANT()), 3);
  EXPECT_EQ(Text(_com_dispatch_propget(Obj(_com_dispatch_propget(sheets, M::Sheets::Item, 3)), M::_Worksheet::Name)),
            L"Sheet3");
}

TEST_F(ExcelServer, ActivePrinterComesFromTheEnvironment) {
  {
    // Each setting has a block of its own, so that it is undone before the next one. The same
    // application object gives different answers, so the variable is read at each call and not
    // once at start.
    zeqx_test::ScopedEnv env("ZEQX_ACTIVE_PRINTER", "Office Laser");
    EXPECT_EQ(Text(_com_dispatch_propget(m_app, M::_Application::ActivePrinter)), L"Office Laser");
  }
  {
    zeqx_test::ScopedEnv env("ZEQX_ACTIVE_PRINTER", "");
    EXPECT_EQ(Text(_com_dispatch_propget(m_app, M::_Application::ActivePrinter)), L"");
  }
  // An empty setting is respected and gives an empty name, but with nullptr in its place the
  // server must come up with a name of its own.
  zeqx_test::ScopedEnv env("ZEQX_ACTIVE_PRINTER", nullptr);
  EXPECT_FALSE(Text(_com_dispatch_propget(m_app, M::_Application::ActivePrinter)).empty());
}

TEST_F(ExcelServer, SheetsByIndexAndName) {
  _com_dispatch_propput(m_app, M::_Application::SheetsInNewWorkbook, 2L);
  const IDispatchPtr sheets = Part(AddBook(), M::_Workbook::Worksheets);
  // VT_I4 and VT_INT alike, and a name.
  EXPECT_EQ(Text(_com_dispatch_propget(Obj(_com_dispatch_propget(sheets, M::Sheets::Item, 2L)), M::_Worksheet::Name)), L"Sheet2");
  EXPECT_EQ(Text(_com_dispatch_propget(Obj(_com_dispatch_propget(sheets, M::Sheets::Item, 2)), M::_Worksheet::Name)), L"Sheet2");
  // Names are matched without regard to case.
  EXPECT_EQ(Text(_com_dispatch_propget(Obj(_com_dispatch_propget(sheets, M::Sheets::Item, L"SHEET1")), M::_Worksheet::Name)), L"Sheet1");
  // The workbook has two sheets and indexes count from 1, so 0 and 3 are the nearest values
  // outside.
  for (long index : {0L, 3L, -1L}) EXPECT_EQ(Fails([&] { _com_dispatch_propget(sheets, M::Sheets::Item, index); }), DISP_E_BADINDEX);
  EXPECT_EQ(Fails([&] { _com_dispatch_propget(sheets, M::Sheets::Item, L"nope"); }), DISP_E_BADINDEX);
  // An object can be neither index nor name, so the error is about the type and not about a sheet
  // that does not exist.
  EXPECT_EQ(Fails([&] { _com_dispatch_propget(sheets, M::Sheets::Item, m_app.GetInterfacePtr()); }), DISP_E_TYPEMISMATCH);
}

TEST_F(ExcelServer, WorksheetNamesAreChecked) {
  _com_dispatch_propput(m_app, M::_Application::SheetsInNewWorkbook, 2L);
  const IDispatchPtr book = AddBook();
  const IDispatchPtr sheet = Sheet(book, 2);
  // sheet1 is refused because the other sheet already has that name in another case. The name
  // ending in x has 32 characters, one more than the 31 allowed, and History is reserved by Excel
  // in any case.
  const wchar_t* refused[] = {L"", L"sheet1", L"a:b", L"a\\b", L"a/b", L"a?b", L"a*b", L"[a", L"a]",
                              L"0123456789012345678901234567890x", L"History", L"history"};
  for (const wchar_t* name : refused) {
    std::wstring why;
    EXPECT_EQ(Fails([&] { _com_dispatch_propput(sheet, M::_Worksheet::Name, name); }, &why), Excel::kRefused) << name;
    EXPECT_FALSE(why.empty());
    // A refused name must leave the old one in place, so each round starts again from Sheet2.
    EXPECT_EQ(Text(_com_dispatch_propget(sheet, M::_Worksheet::Name)), L"Sheet2");
  }
  // The name of digits has exactly 31 characters and is taken. By the time SHEET2 comes the sheet
  // is no longer called Sheet2, so it is an ordinary free name.
  for (const wchar_t* name : {L"计算结果", L"0123456789012345678901234567890", L"SHEET2"}) {
    _com_dispatch_propput(sheet, M::_Worksheet::Name, name);
    EXPECT_EQ(Text(_com_dispatch_propget(sheet, M::_Worksheet::Name)), name);
  }
}

TEST_F(ExcelServer, CellsOfTheSheetAndNoFurther) {
  const IDispatchPtr sheet = Sheet(AddBook(), 1);
  const IDispatchPtr cells = Part(sheet, M::_Worksheet::Cells);
  // The sheet has 1048576 rows and 16384 columns, counted from 1. The far corner is inside, and
  // one step further in either direction is refused.
  const struct {
    long row, col;
    bool inside;
  } cases[] = {{1, 1, true}, {1048576, 16384, true}, {0, 1, false}, {1, 0, false}, {1048577, 1, false}, {1, 16385, false}};
  for (const auto& c : cases) {
    std::wstring why;
    const HRESULT hr = Fails([&] { _com_dispatch_propget(cells, M::Range::Item, c.row, c.col); }, &why);
    EXPECT_EQ(hr, c.inside ? S_OK : Excel::kRefused) << c.row << "," << c.col;
    if (!c.inside) {
      EXPECT_NE(why.find(L"outside the sheet"), std::wstring::npos);
    }
  }
  // Corners in any order make the same rectangle.
  const IDispatchPtr range = Obj(_com_dispatch_propget(sheet, M::_Worksheet::Range, Cell(sheet, 5, 4).GetInterfacePtr(),
                                                       Cell(sheet, 2, 1).GetInterfacePtr()));
  // The corners D5 and A2 span rows 2 to 5 and columns 1 to 4, so the range starts at A2 and
  // counts 4 x 4 = 16 cells.
  EXPECT_EQ(V_I4(&_com_dispatch_propget(range, M::Range::Row).GetVARIANT()), 2);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(range, M::Range::Column).GetVARIANT()), 1);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(range, M::Range::Count).GetVARIANT()), 16);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(Part(range, M::Range::Rows), M::Range::Count).GetVARIANT()), 4);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(Part(range, M::Range::Columns), M::Range::Count).GetVARIANT()), 4);
  // A foreign object is no corner.
  EXPECT_EQ(Fails([&] { _com_dispatch_propget(sheet, M::_Worksheet::Range, m_app.GetInterfacePtr(), m_app.GetInterfacePtr()); }),
            DISP_E_TYPEMISMATCH);
  // The whole sheet has 1048576 x 16384 = 17179869184 cells, more than a 32-bit count can hold, so
  // Count reports overflow instead of a wrapped number.
  EXPECT_EQ(Fails([&] { _com_dispatch_propget(cells, M::Range::Count); }), DISP_E_OVERFLOW);
}

TEST_F(ExcelServer, ValuesAreReadLikeTypedInput) {
  const IDispatchPtr sheet = Sheet(AddBook(), 1);
  // A string put into Value is interpreted as if typed: 1e3 becomes a number and shows 1000. A
  // formula is not calculated, so =A2+1 has an empty value and shows nothing.
  const struct {
    const wchar_t* typed;
    VARTYPE vt;
    const wchar_t* shown;
  } cases[] = {{L"12.5", VT_R8, L"12.5"}, {L"TRUE", VT_BOOL, L"TRUE"}, {L"abc", VT_BSTR, L"abc"},
               {L"=A2+1", VT_EMPTY, L""},  {L"1e3", VT_R8, L"1000"},    {L"", VT_EMPTY, L""}};
  long row = 1;
  for (const auto& c : cases) {
    // The cases go into column A from row 1 down, one row each; the UsedRange check at the end
    // depends on this layout.
    const IDispatchPtr cell = Cell(sheet, row++, 1);
    _com_dispatch_propput(cell, M::Range::Value, c.typed);
    EXPECT_EQ(V_VT(&_com_dispatch_propget(cell, M::Range::Value2).GetVARIANT()), c.vt) << c.typed;
    EXPECT_EQ(Text(_com_dispatch_propget(cell, M::Range::Text)), c.shown) << c.typed;
  }
  const IDispatchPtr number = Cell(sheet, 1, 2);
  _com_dispatch_propput(number, M::Range::Value, 1234.5678);
  _com_dispatch_propput(number, M::Range::NumberFormat, L"#,##0.00");
  EXPECT_EQ(Text(_com_dispatch_propget(number, M::Range::Text)), L"1,234.57");
  // The format changes only the text shown. The value keeps all its digits and does not become
  // 1234.57.
  EXPECT_EQ(V_R8(&_com_dispatch_propget(number, M::Range::Value2).GetVARIANT()), 1234.5678);
  EXPECT_EQ(Fails([&] { _com_dispatch_propput(number, M::Range::Value, m_app.GetInterfacePtr()); }), DISP_E_TYPEMISMATCH);
  // UsedRange: the bounding box of the values, A1 on an empty sheet.
  const IDispatchPtr used = Part(sheet, M::_Worksheet::UsedRange);
  // Column A has values down to 1e3 in row 5; the empty string in row 6 does not count. The number
  // in B1 adds the second column.
  EXPECT_EQ(V_I4(&_com_dispatch_propget(Part(used, M::Range::Rows), M::Range::Count).GetVARIANT()), 5);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(Part(used, M::Range::Columns), M::Range::Count).GetVARIANT()), 2);
  const IDispatchPtr empty = Part(Sheet(AddBook(), 1), M::_Worksheet::UsedRange);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(empty, M::Range::Count).GetVARIANT()), 1);
}

TEST_F(ExcelServer, SelectOnlyOnTheActiveSheet) {
  _com_dispatch_propput(m_app, M::_Application::SheetsInNewWorkbook, 2L);
  const IDispatchPtr book = AddBook();
  const IDispatchPtr second = Sheet(book, 2);
  const IDispatchPtr cell = Cell(second, 3, 2);
  _com_dispatch_propput(cell, M::Range::Value, L"x");
  // A new workbook starts with its first sheet active, so selecting a cell on the second is
  // refused until that sheet has been activated.
  EXPECT_EQ(Fails([&] { _com_dispatch_method(cell, M::Range::Select); }), Excel::kRefused);
  _com_dispatch_method(second, M::_Worksheet::Activate);
  const _variant_t selected = _com_dispatch_method(cell, M::Range::Select);
  // The selection is read back through the application, which must have followed both the
  // activated sheet and the selected cell, B3.
  const IDispatchPtr active = Obj(_com_dispatch_propget(m_app, M::_Application::ActiveCell));
  EXPECT_EQ(V_I4(&_com_dispatch_propget(active, M::Range::Row).GetVARIANT()), 3);
  EXPECT_EQ(Text(_com_dispatch_propget(active, M::Range::Text)), L"x");
}

TEST_F(ExcelServer, CopyPlacesValuesAndFormatsAtTheDestination) {
  const IDispatchPtr sheet = Sheet(AddBook(), 1);
  _com_dispatch_propput(Cell(sheet, 1, 1), M::Range::Value, 1.5);
  _com_dispatch_propput(Cell(sheet, 1, 2), M::Range::Value, L"two");
  _com_dispatch_propput(Part(Cell(sheet, 1, 2), M::Range::Font), M::Font::Bold, true);
  const IDispatchPtr source = Range(sheet, L"A1:B1");
  // The destination is a single cell and marks only the upper left corner, so A1 lands in A10 and
  // B1, with its bold font, in B10.
  _com_dispatch_method(source, M::Range::Copy, Cell(sheet, 10, 1).GetInterfacePtr());
  EXPECT_EQ(V_R8(&_com_dispatch_propget(Cell(sheet, 10, 1), M::Range::Value2).GetVARIANT()), 1.5);
  EXPECT_EQ(Text(_com_dispatch_propget(Cell(sheet, 10, 2), M::Range::Value2)), L"two");
  EXPECT_EQ(V_BOOL(&_com_dispatch_propget(Part(Cell(sheet, 10, 2), M::Range::Font), M::Font::Bold).GetVARIANT()),
            VARIANT_TRUE);
  EXPECT_EQ(Fails([&] { _com_dispatch_method(source, M::Range::Copy, m_app.GetInterfacePtr()); }), DISP_E_TYPEMISMATCH);
  // A paste that would run off the sheet is refused whole, as Excel does.
  EXPECT_EQ(Fails([&] { _com_dispatch_method(source, M::Range::Copy, Cell(sheet, 1, 16384).GetInterfacePtr()); }),
            Excel::kRefused);
  // The first of the two columns would have fitted into this cell. That it is still empty shows
  // that the space is checked before anything is written.
  EXPECT_EQ(V_VT(&_com_dispatch_propget(Cell(sheet, 1, 16384), M::Range::Value2).GetVARIANT()), VT_EMPTY);
  // The two columns end at 16383 + 1 = 16384, in the last row of the sheet.
  _com_dispatch_method(source, M::Range::Copy, Cell(sheet, 1048576, 16383).GetInterfacePtr());  // fits exactly
  EXPECT_EQ(Text(_com_dispatch_propget(Cell(sheet, 1048576, 16384), M::Range::Value2)), L"two");
}

TEST_F(ExcelServer, FormatsPutAndGet) {
  const IDispatchPtr sheet = Sheet(AddBook(), 1);
  const IDispatchPtr range = Range(sheet, L"B2:C3");
  const IDispatchPtr font = Part(range, M::Range::Font);
  _com_dispatch_propput(font, M::Font::Size, 9L);
  // The size is converted first, so the check depends on the number and not on the VARIANT type in
  // which it comes back.
  _variant_t size = _com_dispatch_propget(font, M::Font::Size);
  size.ChangeType(VT_I2);
  EXPECT_EQ(V_I2(&size), 9);
  // Only B2 of the four cells changes, so the font of the whole range no longer has one size to
  // report and answers VT_NULL.
  _com_dispatch_propput(Part(Cell(sheet, 2, 2), M::Range::Font), M::Font::Size, 14L);
  EXPECT_EQ(V_VT(&_com_dispatch_propget(font, M::Font::Size).GetVARIANT()), VT_NULL);  // the cells differ
  // Putting a property on the range reaches all its cells. Each property is judged by itself, so
  // the name is uniform again while the sizes still differ.
  _com_dispatch_propput(font, M::Font::Name, L"宋体");
  EXPECT_EQ(Text(_com_dispatch_propget(font, M::Font::Name)), L"宋体");

  // Each pair is a value that is taken and one that is refused for the same property. The good
  // value is put first, so the read afterwards can show that the refused one changed nothing.
  const struct {
    DISPID id;
    long good, bad;
  } refusals[] = {{M::Range::HorizontalAlignment, -4108, 3},
                  {M::Range::VerticalAlignment, -4160, -4131},
                  {M::Range::Orientation, -4166, 91},
                  {M::Range::Orientation, -90, -4167}};
  for (const auto& r : refusals) {
    _com_dispatch_propput(range, r.id, r.good);
    EXPECT_EQ(Fails([&] { _com_dispatch_propput(range, r.id, r.bad); }), Excel::kRefused) << r.bad;
    EXPECT_EQ(V_I4(&_com_dispatch_propget(range, r.id).GetVARIANT()), r.good);
  }
  // A 16-bit integer is accepted where a boolean is meant, and reading gives back a proper
  // VARIANT_TRUE.
  _com_dispatch_propput(range, M::Range::WrapText, _variant_t(short(1), VT_I2));
  EXPECT_EQ(V_BOOL(&_com_dispatch_propget(range, M::Range::WrapText).GetVARIANT()), VARIANT_TRUE);
  _com_dispatch_propput(range, M::Range::NumberFormat, 0L);  // any value that converts to text
  EXPECT_EQ(Text(_com_dispatch_propget(range, M::Range::NumberFormat)), L"0");

  const IDispatchPtr borders = Part(range, M::Range::Borders);
  // The indexes 6 and 13 are refused, while 7, 8, 9 and 12 name edges that the tests use.
  for (long edge : {6L, 13L}) EXPECT_EQ(Fails([&] { _com_dispatch_propget(borders, M::Borders::Item, edge); }), DISP_E_BADINDEX);
  const IDispatchPtr inside = Obj(_com_dispatch_propget(borders, M::Borders::Item, 12L));
  _com_dispatch_propput(inside, M::Border::LineStyle, 1L);
  _com_dispatch_propput(inside, M::Border::Color, 0x0000FFL);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(inside, M::Border::LineStyle).GetVARIANT()), 1);
  EXPECT_EQ(Fails([&] { _com_dispatch_propput(inside, M::Border::LineStyle, 77L); }), Excel::kRefused);
  // The inside edge is the bottom of row 2 and the top of row 3.
  const IDispatchPtr bottom = Obj(_com_dispatch_propget(Part(Range(sheet, L"B2:C2"), M::Range::Borders), M::Borders::Item, 9L));
  // The colour was put as a long but is read back as a double.
  EXPECT_EQ(V_R8(&_com_dispatch_propget(bottom, M::Border::Color).GetVARIANT()), double(0x0000FF));
  const IDispatchPtr top = Obj(_com_dispatch_propget(Part(Range(sheet, L"B3:C3"), M::Range::Borders), M::Borders::Item, 8L));
  EXPECT_EQ(V_I4(&_com_dispatch_propget(top, M::Border::LineStyle).GetVARIANT()), 1);

  const IDispatchPtr interior = Part(range, M::Range::Interior);
  _com_dispatch_propput(interior, M::Interior::Color, 0x00FFFFL);
  // No pattern was ever put: giving a colour is enough to make the fill solid.
  EXPECT_EQ(V_I4(&_com_dispatch_propget(interior, M::Interior::Pattern).GetVARIANT()), 1);  // filled solid
  // A colour has 24 bits, so 0xFFFFFF is the largest and 0x1000000 is one too many.
  EXPECT_EQ(Fails([&] { _com_dispatch_propput(interior, M::Interior::Color, 0x1000000L); }), Excel::kRefused);

  // Nothing is compared here. The calls only have to succeed, since a failure would raise
  // _com_error and end the test.
  _com_dispatch_method(range, M::Range::Merge, vtMissing);
  _com_dispatch_method(range, M::Range::UnMerge);
}

TEST_F(ExcelServer, WholeColumnFormatsCreateNoCells) {
  const IDispatchPtr book = AddBook();
  const IDispatchPtr sheet = Sheet(book, 1);
  const IDispatchPtr column = Part(Cell(sheet, 1, 3), M::Range::Columns);
  // Both corners are given as cells, from row 1 to the last row, so the range is exactly column C.
  const IDispatchPtr whole = Obj(_com_dispatch_propget(sheet, M::_Worksheet::Range, Cell(sheet, 1, 3).GetInterfacePtr(),
                                                       Cell(sheet, 1048576, 3).GetInterfacePtr()));
  _com_dispatch_propput(Part(whole, M::Range::Font), M::Font::Bold, true);
  _com_dispatch_propput(Part(sheet, M::_Worksheet::Cells), M::Range::NumberFormat, L"0.00");
  _com_dispatch_propput(column, M::Range::ColumnWidth, 12.5);
  EXPECT_EQ(V_R8(&_com_dispatch_propget(column, M::Range::ColumnWidth).GetVARIANT()), 12.5);
  // The value comes after the formats, so this new cell has to pick them up: bold from its column
  // and 0.00 from the sheet.
  _com_dispatch_propput(Cell(sheet, 500000, 3), M::Range::Value, 2.0);
  EXPECT_EQ(Text(_com_dispatch_propget(Cell(sheet, 500000, 3), M::Range::Text)), L"2.00");
  EXPECT_EQ(V_BOOL(&_com_dispatch_propget(Part(Cell(sheet, 7, 3), M::Range::Font), M::Font::Bold).GetVARIANT()), VARIANT_TRUE);
  // C7 has no value but is bold through its column. D7, in the next column, shows that the font
  // did not spread.
  EXPECT_EQ(V_BOOL(&_com_dispatch_propget(Part(Cell(sheet, 7, 4), M::Range::Font), M::Font::Bold).GetVARIANT()), 0);
  const std::string path = m_dir.file("columns.xlsx");
  SaveAs(book, path, Excel::xlWorkbookNormal);
  std::string out;
  ASSERT_EQ(RunPython("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "print(ws.max_row, ws['C500000'].font.b, ws['C500000'].number_format, ws.column_dimensions['C'].width)\n",
                      ShellQuote(path), &out), 0) << out;
  // The width in the file is larger than the 12.5 set above, because widths in xlsx files include
  // the padding of the cell.
  EXPECT_EQ(out, "500000 True 0.00 13.28515625\n");
  EXPECT_LT(zeqx_test::ReadFile(path).size(), 20000u);  // one row written, not a million
  // Almost a whole column is cells, each with a format of its own: too many at once.
  const IDispatchPtr nearly = Range(sheet, L"A2:Z1048576");
  // The range starts at row 2 and so matches no whole column. Its 1048575 x 26 = 27262950 cells
  // would each need a format, and the server refuses instead of creating them.
  EXPECT_EQ(Fails([&] { _com_dispatch_propput(Part(nearly, M::Range::Font), M::Font::Bold, true); }), Excel::kRefused);
}

TEST_F(ExcelServer, SavesAndReopens) {
  const IDispatchPtr book = AddBook();
  const IDispatchPtr sheet = Sheet(book, 1);
  _com_dispatch_propput(Cell(sheet, 1, 1), M::Range::Value, L"报告");
  _com_dispatch_propput(Cell(sheet, 2, 1), M::Range::Value, 3.25);
  _com_dispatch_propput(Part(Cell(sheet, 2, 1), M::Range::Font), M::Font::Size, 9L);
  std::wstring why;
  // A workbook that was never saved has no file to go to, so Save is refused and the message
  // points to SaveAs.
  EXPECT_EQ(Fails([&] { _com_dispatch_method(book, M::_Workbook::Save); }, &why), Excel::kRefused);
  EXPECT_NE(why.find(L"SaveAs"), std::wstring::npos);
  const std::string path = m_dir.file("report.xls");
  SaveAs(book, path, Excel::xlWorkbookNormal);
  _com_dispatch_propput(Cell(sheet, 3, 1), M::Range::Value, L"later");
  // After SaveAs the workbook belongs to that file, so a plain Save now writes there, and the text
  // in A3 must turn up in it.
  _com_dispatch_method(book, M::_Workbook::Save);
  std::string out;
  // The script passes an open file and not the name, because openpyxl goes by the extension of a
  // name and refuses .xls, although the content is xlsx.
  ASSERT_EQ(RunPython("import sys, openpyxl\nws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).active\n"
                      "print(ws.title, ws['A1'].value, ws['A2'].value, ws['A2'].font.sz, ws['A3'].value)\n",
                      ShellQuote(path), &out), 0) << out;
  EXPECT_EQ(out, "Sheet1 报告 3.25 9.0 later\n");

  _com_dispatch_method(book, M::_Workbook::Close, _variant_t(false), vtMissing, vtMissing);
  // The client still holds pointers to the sheet and the workbook. They remain valid to call after
  // Close, but each call must answer with the disconnected error.
  EXPECT_EQ(Fails([&] { _com_dispatch_propget(sheet, M::_Worksheet::Name); }), kDisconnected);
  EXPECT_EQ(Fails([&] { _com_dispatch_propget(book, M::_Workbook::Worksheets); }), kDisconnected);

  const IDispatchPtr again = Open(path);
  const IDispatchPtr reopened = Sheet(again, 1);
  EXPECT_EQ(Text(_com_dispatch_propget(Cell(reopened, 1, 1), M::Range::Value2)), L"报告");
  _variant_t size = _com_dispatch_propget(Part(Cell(reopened, 2, 1), M::Range::Font), M::Font::Size);
  size.ChangeType(VT_I2);
  EXPECT_EQ(V_I2(&size), 9);
  // A template makes a new, unsaved workbook.
  const IDispatchPtr fromTemplate = Obj(_com_dispatch_method(m_books, M::Workbooks::Add, zeqx::Utf8ToWide(path).c_str()));
  EXPECT_EQ(Text(_com_dispatch_propget(Cell(Sheet(fromTemplate, 1), 2, 1), M::Range::Text)), L"3.25");
  // The copy took the contents of the file but not its name, so Save cannot overwrite the template
  // by mistake.
  EXPECT_EQ(Fails([&] { _com_dispatch_method(fromTemplate, M::_Workbook::Save); }), Excel::kRefused);
}

TEST_F(ExcelServer, CloseSavesWhenAskedAndAFailedSaveKeepsTheOldFile) {
  const IDispatchPtr book = AddBook();
  _com_dispatch_propput(Cell(Sheet(book, 1), 1, 1), M::Range::Value, L"new");
  // A read-only file is refused (even for root) and stays as it was.
  const std::string locked = m_dir.file("locked.xlsx");
  zeqx_test::WriteFile(locked, "old");
  // Root may write to files whatever their mode, so the server cannot rely on the write failing
  // and has to look at the mode itself.
  ASSERT_EQ(zeqx_test::Run("chmod 0444 " + ShellQuote(locked)), 0);
  std::wstring why;
  EXPECT_EQ(Fails([&] { SaveAs(book, locked, Excel::xlWorkbookNormal); }, &why), Excel::kRefused);
  EXPECT_NE(why.find(L"locked.xlsx"), std::wstring::npos);
  EXPECT_EQ(zeqx_test::ReadFile(locked), "old");
  // SaveChanges true without a file of its own or a Filename: nobody to ask.
  EXPECT_EQ(Fails([&] { _com_dispatch_method(book, M::_Workbook::Close, _variant_t(true), vtMissing, vtMissing); }),
            Excel::kRefused);
  const std::string path = m_dir.file("closed.xlsx");
  // The refused Close above must have left the workbook open, or this second attempt with a file
  // name could not work.
  _com_dispatch_method(book, M::_Workbook::Close, _variant_t(true), zeqx::Utf8ToWide(path).c_str(), vtMissing);
  EXPECT_EQ(Fails([&] { _com_dispatch_propget(book, M::_Workbook::Worksheets); }), kDisconnected);
  EXPECT_EQ(Text(_com_dispatch_propget(Cell(Sheet(Open(path), 1), 1, 1), M::Range::Value2)), L"new");
}

TEST_F(ExcelServer, PageSetupKeepsItsLimits) {
  const IDispatchPtr page = Part(Sheet(AddBook(), 1), M::_Worksheet::PageSetup);
  // Zoom runs from 10 to 400 with both ends included; 9 and 401 are the first values outside.
  const struct {
    DISPID id;
    long value;
    bool taken;
  } cases[] = {{M::PageSetup::Zoom, 10, true},       {M::PageSetup::Zoom, 400, true},
               {M::PageSetup::Zoom, 9, false},       {M::PageSetup::Zoom, 401, false},
               {M::PageSetup::Orientation, 2, true}, {M::PageSetup::Orientation, 3, false},
               {M::PageSetup::PaperSize, 8, true},   {M::PageSetup::PaperSize, 0, false}};
  for (const auto& c : cases) {
    // The cases share one page setup, so the value expected after a refusal is whatever was there
    // before, for example 400 once the second case has run.
    const long before = V_I4(&_com_dispatch_propget(page, c.id).GetVARIANT());
    // The values go in as 16-bit integers and are read back as VT_I4.
    EXPECT_EQ(Fails([&] { _com_dispatch_propput(page, c.id, _variant_t(short(c.value))); }), c.taken ? S_OK : Excel::kRefused);
    EXPECT_EQ(V_I4(&_com_dispatch_propget(page, c.id).GetVARIANT()), c.taken ? c.value : before) << c.value;
  }
  _com_dispatch_propput(page, M::PageSetup::CenterHorizontally, _variant_t(short(1), VT_BOOL));
  EXPECT_EQ(V_BOOL(&_com_dispatch_propget(page, M::PageSetup::CenterHorizontally).GetVARIANT()), VARIANT_TRUE);
}

TEST_F(ExcelServer, WholeRowFormatsAndSizes) {
  const IDispatchPtr sheet = Sheet(AddBook(), 1);
  // The third item of the rows of the whole sheet is row 3 in its full width, so what follows
  // formats the row and not single cells.
  const IDispatchPtr row = Obj(_com_dispatch_propget(Part(Part(sheet, M::_Worksheet::Cells), M::Range::Rows), M::Range::Item, 3L));
  EXPECT_EQ(V_I4(&_com_dispatch_propget(row, M::Range::Row).GetVARIANT()), 3);
  _com_dispatch_propput(Part(row, M::Range::Interior), M::Interior::Color, 0xFF0000L);
  _com_dispatch_propput(row, M::Range::RowHeight, 24.0);
  // The cell in column 9000 was never touched, so its colour can come only from the row.
  EXPECT_EQ(V_R8(&_com_dispatch_propget(Part(Cell(sheet, 3, 9000), M::Range::Interior), M::Interior::Color).GetVARIANT()),
            double(0xFF0000));
  EXPECT_EQ(V_R8(&_com_dispatch_propget(Cell(sheet, 3, 1), M::Range::RowHeight).GetVARIANT()), 24);
  // Row 3 is 24 high and row 2 still has its default height, so the range has no single answer and
  // gives VT_NULL.
  EXPECT_EQ(V_VT(&_com_dispatch_propget(Range(sheet, L"A2:A3"), M::Range::RowHeight).GetVARIANT()), VT_NULL);
  EXPECT_EQ(V_VT(&_com_dispatch_propget(Part(Range(sheet, L"A2:A3"), M::Range::Interior), M::Interior::Color).GetVARIANT()),
            VT_NULL);
  // Formats and heights are not values, so the used range of this sheet is still the single cell
  // A1.
  EXPECT_EQ(V_I4(&_com_dispatch_propget(Part(sheet, M::_Worksheet::UsedRange), M::Range::Count).GetVARIANT()), 1);
  // Excel allows row heights up to 409.5 points, so 410 is too high.
  EXPECT_EQ(Fails([&] { _com_dispatch_propput(row, M::Range::RowHeight, 410.0); }), Excel::kRefused);
}

TEST_F(ExcelServer, FilesThatDoNotOpenAreRefused) {
  zeqx_test::WriteFile(m_dir.file("text.xlsx"), "not a workbook");
  zeqx_test::WriteFile(m_dir.file("empty.xlsx"), "");
  // A missing file, a file of another kind and an empty one all give the same refusal, and the
  // message must name the file concerned.
  for (const char* name : {"missing.xlsx", "text.xlsx", "empty.xlsx"}) {
    std::wstring why;
    EXPECT_EQ(Fails([&] { Open(m_dir.file(name)); }, &why), Excel::kRefused) << name;
    EXPECT_NE(why.find(zeqx::Utf8ToWide(name)), std::wstring::npos) << zeqx::WideToUtf8(why);
  }
}

TEST_F(ExcelServer, OpensWorkbooksOfOtherPrograms) {
  const std::string path = m_dir.file("openpyxl.xlsx");
  std::string out;
  // The workbook is built by openpyxl, so the server cannot depend on habits of its own writer.
  // The checks below go through these settings, and many of them come in another notation from
  // Excel's members, such as colours written as RRGGBB.
  ASSERT_EQ(RunPython(R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws['A1'] = 'name'
ws['B1'] = 2.5
ws['B1'].number_format = '0.000'
ws['C1'] = True
ws['D1'] = '=B1*2'
ws['A1'].font = Font(name='Arial', size=14, bold=True, color='FF0000')
ws['A1'].fill = PatternFill('solid', fgColor='00FF00')
ws['A1'].border = Border(left=Side(style='thin', color='0000FF'))
ws['A1'].alignment = Alignment(horizontal='right', vertical='top', wrap_text=True, text_rotation=30)
ws.merge_cells('A3:B4')
ws.column_dimensions['A'].width = 30
ws.row_dimensions[1].height = 40
ws.page_setup.orientation = 'landscape'
ws.page_setup.scale = 80
wb.create_sheet('Second')['A1'] = 'x'
wb.save(sys.argv[1])
)", ShellQuote(path), &out), 0) << out;
  const IDispatchPtr book = Open(path);
  const IDispatchPtr sheet = Sheet(book, 1);
  EXPECT_EQ(Text(_com_dispatch_propget(sheet, M::_Worksheet::Name)), L"Data");
  EXPECT_EQ(Text(_com_dispatch_propget(Sheet(book, 2), M::_Worksheet::Name)), L"Second");
  const IDispatchPtr a1 = Cell(sheet, 1, 1);
  EXPECT_EQ(Text(_com_dispatch_propget(Cell(sheet, 1, 2), M::Range::Text)), L"2.500");
  EXPECT_EQ(V_VT(&_com_dispatch_propget(Cell(sheet, 1, 3), M::Range::Value2).GetVARIANT()), VT_BOOL);
  const IDispatchPtr font = Part(a1, M::Range::Font);
  EXPECT_EQ(Text(_com_dispatch_propget(font, M::Font::Name)), L"Arial");
  EXPECT_EQ(V_R8(&_com_dispatch_propget(font, M::Font::Color).GetVARIANT()), double(0x0000FF));  // red, as 0x00BBGGRR
  EXPECT_EQ(V_R8(&_com_dispatch_propget(Part(a1, M::Range::Interior), M::Interior::Color).GetVARIANT()), double(0x00FF00));
  const IDispatchPtr left = Obj(_com_dispatch_propget(Part(a1, M::Range::Borders), M::Borders::Item, 7L));
  EXPECT_EQ(V_R8(&_com_dispatch_propget(left, M::Border::Color).GetVARIANT()), double(0xFF0000));  // blue
  // The script asked for right and top; -4152 and -4160 are Excel's numbers for them.
  EXPECT_EQ(V_I4(&_com_dispatch_propget(a1, M::Range::HorizontalAlignment).GetVARIANT()), -4152);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(a1, M::Range::VerticalAlignment).GetVARIANT()), -4160);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(a1, M::Range::Orientation).GetVARIANT()), 30);
  EXPECT_EQ(V_R8(&_com_dispatch_propget(a1, M::Range::RowHeight).GetVARIANT()), 40);
  // The file says 30 with the padding of the cell included, and Excel's ColumnWidth leaves it out,
  // which gives 29.29.
  EXPECT_EQ(V_R8(&_com_dispatch_propget(a1, M::Range::ColumnWidth).GetVARIANT()), 29.29);
  const IDispatchPtr page = Part(sheet, M::_Worksheet::PageSetup);
  // 2 stands for the landscape page in the script, and its scale of 80 comes back as Zoom.
  EXPECT_EQ(V_I4(&_com_dispatch_propget(page, M::PageSetup::Orientation).GetVARIANT()), 2);
  EXPECT_EQ(V_I4(&_com_dispatch_propget(page, M::PageSetup::Zoom).GetVARIANT()), 80);
}

TEST_F(ExcelServer, OpensAWorkbookConvertedByLibreOffice) {
  // LibreOffice is optional on the machine, so without it the test is skipped and does not fail.
  if (zeqx_test::Run("command -v soffice >/dev/null") != 0) GTEST_SKIP() << "no LibreOffice";
  zeqx_test::WriteFile(m_dir.file("table.csv"), "name,value\nalpha,1.5\nbeta,2\n");
  std::string out;
  // HOME points to the temporary folder, so that LibreOffice keeps its profile there and not in
  // the user's own.
  ASSERT_EQ(zeqx_test::Run("cd " + ShellQuote(m_dir.path()) + " && HOME=" + ShellQuote(m_dir.path()) +
                           " soffice --headless --convert-to xlsx table.csv >/dev/null 2>&1", &out), 0);
  const IDispatchPtr sheet = Sheet(Open(m_dir.file("table.xlsx")), 1);
  EXPECT_EQ(Text(_com_dispatch_propget(Cell(sheet, 2, 1), M::Range::Value2)), L"alpha");
  EXPECT_EQ(V_R8(&_com_dispatch_propget(Cell(sheet, 2, 2), M::Range::Value2).GetVARIANT()), 1.5);
  // The heading and two lines of data make three rows.
  EXPECT_EQ(V_I4(&_com_dispatch_propget(Part(Part(sheet, M::_Worksheet::UsedRange), M::Range::Rows), M::Range::Count).GetVARIANT()), 3);
}

TEST_F(ExcelServer, HtmlTextAndWebPage) {
  _com_dispatch_propput(m_app, M::_Application::SheetsInNewWorkbook, 2L);
  const IDispatchPtr book = AddBook();
  const IDispatchPtr sheet = Sheet(book, 1);
  // The characters <, & and > mean something in HTML but not in plain text, so the same title goes
  // through both kinds of output.
  _com_dispatch_propput(Cell(sheet, 1, 1), M::Range::Value, L"Title <&>");
  _com_dispatch_method(Range(sheet, L"A1:C1"), M::Range::Merge, vtMissing);
  _com_dispatch_propput(Cell(sheet, 2, 1), M::Range::Value, 0.5);
  _com_dispatch_propput(Cell(sheet, 2, 1), M::Range::NumberFormat, L"0%");
  _com_dispatch_propput(Cell(sheet, 2, 2), M::Range::Value, L"中文");
  _com_dispatch_propput(Cell(sheet, 2, 3), M::Range::Value, 2.0);
  // The second sheet has a text of its own, by which the outputs below show whether they hold the
  // whole workbook or one sheet.
  _com_dispatch_propput(Cell(Sheet(book, 2), 1, 1), M::Range::Value, L"other");
  EXPECT_TRUE(zeqx_test::Run("test -z \"$(ls -A " + ShellQuote(m_dir.path()) + ")\"") == 0);  // nothing before a save

  const std::string html = m_dir.file("book.htm");
  SaveAs(book, html, Excel::xlHtml);
  EXPECT_EQ(zeqx_test::Run("xmllint --html --noout " + ShellQuote(html) + " 2>&1"), 0);
  std::string out;
  ASSERT_EQ(RunPython("import sys, html.parser\n"
                      "class P(html.parser.HTMLParser):\n"
                      "  def __init__(s): super().__init__(); s.tables=0; s.spans=[]\n"
                      "  def handle_starttag(s, tag, attrs):\n"
                      "    a = dict(attrs)\n"
                      "    if tag == 'table': s.tables += 1\n"
                      "    if 'colspan' in a: s.spans.append(a['colspan'])\n"
                      "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); print(p.tables, p.spans)\n",
                      ShellQuote(html), &out), 0) << out;
  // There is one table for each of the two sheets, and the merged range A1:C1 becomes a single
  // cell that spans 3 columns.
  EXPECT_EQ(out, "2 ['3']\n");

  const std::string text = m_dir.file("book.txt");
  SaveAs(book, text, Excel::xlCurrentPlatformText);
  // Plain text holds only the first sheet, with values as they are shown, so 0.5 is 50%. The
  // merged title keeps its two tabs, so each line still has three columns.
  EXPECT_EQ(zeqx_test::ReadFile(text), "Title <&>\t\t\n50%\t中文\t2\n");
  // The workbook kept its own name and format: Save still wants a file of its own.
  EXPECT_EQ(Fails([&] { _com_dispatch_method(book, M::_Workbook::Save); }), Excel::kRefused);

  const std::string mht = m_dir.file("sheet.mht");
  const IDispatchPtr published = Obj(_com_dispatch_method(Part(book, M::_Workbook::PublishObjects), M::PublishObjects::Add,
                                                          1L, zeqx::Utf8ToWide(mht).c_str(), L"Sheet1", L"", 0L, L"", L""));
  _com_dispatch_method(published, M::PublishObject::Publish, _variant_t(true));
  ASSERT_EQ(RunPython("import sys, email\nm = email.message_from_bytes(open(sys.argv[1], 'rb').read())\n"
                      "print(m.get_content_type(), m.is_multipart())\n"
                      "part = m.get_payload()[0]\nbody = part.get_payload(decode=True).decode('utf-8')\n"
                      "print(part.get_content_type(), body.count('<table'), '中文' in body, 'other' in body)\n",
                      ShellQuote(mht), &out), 0) << out;
  // The web archive has several parts, of which the first is the HTML. It holds one table and not
  // the text "other", so only the sheet named in Add was published.
  EXPECT_EQ(out, "multipart/related True\ntext/html 1 True False\n");
  // The sheet's name is already checked in Add, so an unknown one is refused before any Publish.
  EXPECT_EQ(Fails([&] {
              _com_dispatch_method(Part(book, M::_Workbook::PublishObjects), M::PublishObjects::Add, 1L, L"x.htm", L"Nope",
                                   L"", 0L, L"", L"");
            }),
            Excel::kRefused);
}

TEST_F(ExcelServer, QuitClosesEverythingAndObjectsRefuse) {
  const IDispatchPtr book = AddBook();
  const IDispatchPtr sheet = Sheet(book, 1);
  const IDispatchPtr cell = Cell(sheet, 1, 1);
  _com_dispatch_method(m_app, M::_Application::Quit);
  // These are plain pointers without references of their own. The smart pointers above and the
  // fixture keep the objects alive.
  const struct {
    IDispatch* object;
    DISPID id;
  } cases[] = {{m_app, M::_Application::Visible}, {m_books, M::Workbooks::Add}, {book, M::_Workbook::Worksheets},
               {sheet, M::_Worksheet::Name},      {cell, M::Range::Count}};
  for (const auto& c : cases) {
    std::wstring why;
    // The invocation kind has to match the member: Add is a method and the others are property
    // reads. A wrong kind could fail for a reason other than Quit.
    const WORD kind = c.id == M::Workbooks::Add ? DISPATCH_METHOD : DISPATCH_PROPERTYGET;
    EXPECT_EQ(Fails([&] { zeqx::DispatchInvoke(c.object, c.id, kind, nullptr, 0, nullptr); }, &why), kDisconnected);
    EXPECT_FALSE(why.empty());
  }
}

TEST_F(ExcelServer, JournalLabelsNameTheObjects) {
  _com_dispatch_propput(m_app, M::_Application::SheetsInNewWorkbook, 2L);
  const IDispatchPtr book = AddBook();
  // The journal starts after the workbook was added, so the calls that created it are not among
  // the entries.
  zeqx::DispatchJournal::Instance().Start();
  const IDispatchPtr sheet = Sheet(book, 2);
  // This takes three calls: Cells on the sheet, Item on the range of all cells, and the put on B4
  // itself.
  _com_dispatch_propput(Cell(sheet, 4, 2), M::Range::Value, L"x");
  _com_dispatch_propget(Range(sheet, L"C3:A1"), M::Range::Count);
  // Recording stops before the entries are read, so the list holds exactly the calls in between.
  zeqx::DispatchJournal::Instance().Stop();
  std::vector<std::wstring> labels;
  for (const auto& e : zeqx::DispatchJournal::Instance().Entries()) labels.push_back(e.label);
  // Each label names the object that was called, not what it returned: two calls to reach the
  // sheet, three to put the value and two for the count make seven. The address C3:A1 appears as
  // $A$1:$C$3, with its corners in order.
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Workbook Book1", L"Sheets", L"Worksheet Sheet2", L"Range Sheet2!$A$1:$XFD$1048576",
                                               L"Range Sheet2!$B$4", L"Worksheet Sheet2", L"Range Sheet2!$A$1:$C$3"}));
}

}  // namespace

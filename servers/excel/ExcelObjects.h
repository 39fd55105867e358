// The COM face of the Excel server: the state its objects share and the
// classes that answer Excel's object model over the engine. Each object
// keeps its application (and its workbook) alive; a workbook that was
// closed, and every object after Quit, refuse each call.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/DispatchObject.h"
#include "platform/interfaces/Excel.h"
#include "servers/excel/Workbook.h"

namespace zeqx::excel {

// What a call to an object that is gone answers, as Excel's objects do
// once their workbook is closed or Excel has quit.
constexpr HRESULT kDisconnected = static_cast<HRESULT>(0x80010108L);  // RPC_E_DISCONNECTED

struct BookState {
  std::unique_ptr<Workbook> model;
  bool closed = false;
  std::map<const Worksheet*, std::pair<uint32_t, uint32_t>> activeCells;  // selection per sheet, A1 unless set
};

struct AppState {
  bool quit = false;
  bool visible = false;
  bool displayAlerts = true;
  long sheetsInNewWorkbook = 1;
  int nextBook = 1;
  std::vector<std::shared_ptr<BookState>> books;  // open, the active one last
};

// The base of every object of the face: the liveness check and the error
// mapping that each member shares.
class ExcelObject : public DispatchObject {
 public:
  ExcelObject(const DispatchTable& table, REFIID iid, std::shared_ptr<AppState> app, std::shared_ptr<BookState> book)
      : DispatchObject(table, iid), m_app(std::move(app)), m_book(std::move(book)) {}
  // S_OK while the object may answer; else why not, as the caller gets it.
  HRESULT Refusal(DispatchCall& call) const;

 protected:
  std::shared_ptr<AppState> m_app;
  std::shared_ptr<BookState> m_book;  // NULL for the application's own objects
};

// Excel's run-time error for a value it refuses, with a description.
HRESULT Refuse(DispatchCall& call, const std::string& why);

// A member whose handler runs only while the object is live, with a
// ModelError from the engine answered as Excel's refusal.
template <auto Method>
DispatchMember Live(DISPID id, WORD kinds, const wchar_t* name, UINT minArgs, UINT maxArgs) {
  using T = typename detail::HandlerClass<decltype(Method)>::type;
  return {id, kinds, name, minArgs, maxArgs, [](DispatchObject& self, DispatchCall& call) -> HRESULT {
            T& object = static_cast<T&>(self);
            const HRESULT refused = object.Refusal(call);
            if (FAILED(refused)) return refused;
            try {
              return (object.*Method)(call);
            } catch (const ModelError& e) {
              return Refuse(call, e.what());
            }
          }};
}
template <auto Method>
DispatchMember Live(DISPID id, WORD kinds, const wchar_t* name, UINT args) {
  return Live<Method>(id, kinds, name, args, args);
}

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr WORD kMethod = DISPATCH_METHOD;
// Excel answers a property read made as a method call too.
constexpr WORD kGetOrMethod = DISPATCH_PROPERTYGET | DISPATCH_METHOD;

// The objects that other objects hand out.
IDispatch* NewWorkbooks(std::shared_ptr<AppState> app);
IDispatch* NewWorkbook(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book);
IDispatch* NewWorksheet(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet);

// How a range counts and indexes: by cells, or as its rows or columns.
enum class RangeMode { Cells, Rows, Columns };
IDispatch* NewRange(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet, Rect rect,
                    RangeMode mode = RangeMode::Cells);
IDispatch* NewPageSetup(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet);

// A range handed back as an argument (Range(Cell1, Cell2), Copy's
// Destination): its sheet and rectangle, or NULL for another value.
struct RangeRef {
  const BookState* book;
  Worksheet* sheet;
  Rect rect;
};
HRESULT GetRangeArg(DispatchCall& call, UINT i, RangeRef& out);

// The active sheet's workbook and sheet, for ActiveCell and Select.
std::shared_ptr<BookState> ActiveBook(const AppState& app);

}  // namespace zeqx::excel

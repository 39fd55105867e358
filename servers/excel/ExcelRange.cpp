// The cell side of the Excel server's COM face: Range with its Font,
// Interior, Borders and Border, and PageSetup. Every format member reads
// the resolved formats of the range's cells (VT_NULL when they differ) and
// writes through the model, which keeps whole-column, whole-row and
// whole-sheet formats at their level.
#include <climits>
#include <functional>
#include <set>

#include "platform/base/TextCodec.h"
#include "servers/excel/CellText.h"
#include "servers/excel/ExcelObjects.h"
#include "servers/excel/XlsxNames.h"

namespace zeqx::excel {
namespace {

namespace M = Excel::Members;

// The false tells _variant_t not to call AddRef: the variant takes over the reference that the
// caller got from new. With true there would be one reference more than holders, and the object
// would outlive its last client.
_variant_t Object(IDispatch* object) { return _variant_t(object, false); }

// Builds VT_NULL, the answer for cells that differ. A default _variant_t() would be VT_EMPTY,
// which GetValue uses for an empty cell, so the two must not be swapped. The false hands v over to
// the result without copying it.
_variant_t Null() {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_NULL;
  return _variant_t(v, false);
}

// A range's place: the base of Range and of the objects it hands out.
class Target : public ExcelObject {
 public:
  Target(const DispatchTable& table, REFIID iid, std::shared_ptr<AppState> app, std::shared_ptr<BookState> book,
         Worksheet* sheet, Rect rect)
      : ExcelObject(table, iid, std::move(app), std::move(book)), m_sheet(sheet), m_rect(rect) {}

  // Names the place for the journal labels of Range and its format objects. A single cell gets one
  // cell name after the sheet's; a larger rectangle gets both corners, joined by a colon.
  std::wstring Address() const {
    std::string a = m_sheet->name() + "!" + CellName(m_rect.r1, m_rect.c1, true);
    if (m_rect.Area() > 1) a += ":" + CellName(m_rect.r2, m_rect.c2, true);
    return Utf8ToWide(a);
  }

 protected:
  // One field over rect: its value when every cell has the same, else VT_NULL.
  HRESULT ReturnField(DispatchCall& call, const Rect& rect, Field f,
                      const std::function<_variant_t(const Style&)>& value) const {
    // Stays null until the first cell is visited, and is read again after the visit. The code
    // therefore depends on VisitStyles calling back at least once, with a Style that outlives the
    // visit.
    const Style* first = nullptr;
    bool same = true;
    // The lambda assigns same afresh for each style instead of accumulating it, so the answer
    // depends on a false return ending the visit. For bold, plain, bold, the second style gives
    // false; were the visit to go on, the third would set it back to true.
    m_sheet->VisitStyles(rect, [&](const Style& s) {
      if (!first) first = &s;
      same = s.SameField(*first, f);
      return same;
    });
    // Only field f was compared, so the cells may still differ in other fields. The value callback
    // must therefore read nothing but f, or it would report the first style's value as if the
    // whole range shared it.
    return call.Return(same ? value(*first) : Null());
  }
  HRESULT ReturnField(DispatchCall& call, Field f, const std::function<_variant_t(const Style&)>& value) const {
    return ReturnField(call, m_rect, f, value);
  }
  template <class Set>
  void Apply(Field f, Set&& set) {
    // Passes set on as an lvalue, so the other overload sees a reference to the caller's lambda
    // and nothing is copied. The lambda needs to live just until this call returns.
    Apply(m_rect, f, set);
  }
  template <class Set>
  void Apply(const Rect& rect, Field f, Set&& set) {
    // The model reads field f of the value alone: one value per thread,
    // reused, spares building a whole style (and its texts) for each put.
    thread_local Style value;
    set(value);
    // As a local of a template, value exists separately for each setter type, and it keeps what
    // earlier puts left in it. BorderObject::Write uses one setter for all sides, so a put on the
    // top edge may pass a Style that still holds an earlier left border. The setter must therefore
    // fill field f completely, and nothing else in value may count.
    m_sheet->ApplyStyle(rect, f, value);
  }
  // Argument 0 as an integer that must be one of table's constants.
  template <size_t N>
  HRESULT GetConstant(DispatchCall& call, const NamedConstant (&table)[N], const char* what, LONG& out) {
    if (HRESULT hr = call.Get(0, out); FAILED(hr)) return hr;
    // A negative index means that the table has no such constant. By then out already holds the
    // refused number, so callers must return on failure before they use it, as the put handlers
    // here do.
    if (IndexOfConstant(table, out) < 0) return Refuse(call, std::string("Not a valid ") + what + ": " + std::to_string(out));
    return S_OK;
  }
  // Argument 0 as Excel's colour value, 0 to 0xFFFFFF.
  static HRESULT GetColor(DispatchCall& call, uint32_t& out) {
    // Read as a double so that the range is tested before the value is narrowed to 32 bits. A
    // fraction within the range is cut off: 255.9 becomes 255, which is pure red, since red is the
    // low byte.
    double value = 0;
    if (HRESULT hr = call.Get(0, value); FAILED(hr)) return hr;
    // Written as a negated "inside the range" test because each comparison with NaN is false: NaN
    // is refused here, while a plain test for too small or too large would let it reach the cast.
    // The limits on font size, column width and row height use the same form.
    if (!(value >= 0 && value <= 0xFFFFFF)) return Refuse(call, "A colour must be from 0 to 16777215 (0x00BBGGRR)");
    out = static_cast<uint32_t>(value);
    return S_OK;
  }

  // A bare pointer that this object does not own. The inherited m_book reference keeps the
  // BookState with the workbook model alive, and the refusal check in Live runs before a handler
  // gets to use the sheet.
  Worksheet* m_sheet;
  // Rows and columns count from 1 and both corners are included, so a single cell has r1 == r2 and
  // c1 == c2. The rectangle is a copy taken at construction: Font, Interior and Borders objects
  // keep the place of the range that made them.
  Rect m_rect;
};

// --- Font

class FontObject final : public Target {
 public:
  FontObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet, Rect rect)
      : Target(Table(), UUIDOF(Excel::Font), std::move(app), std::move(book), sheet, rect) {}
  static const DispatchTable& Table() {
    namespace F = M::Font;
    // Built on the first call and then shared by all objects of the class, which is why the
    // constructor can hand a reference to it to the base. A readable and writable property takes
    // two entries under one DISPID, told apart by kGet and kPut. The other classes here do the
    // same.
    static const DispatchTable table(
        F::kInterface, {Live<&FontObject::GetName>(F::Name, kGet, L"Name", 0),
                        Live<&FontObject::PutName>(F::Name, kPut, L"Name", 1),
                        Live<&FontObject::GetSize>(F::Size, kGet, L"Size", 0),
                        Live<&FontObject::PutSize>(F::Size, kPut, L"Size", 1),
                        Live<&FontObject::GetColor>(F::Color, kGet, L"Color", 0),
                        Live<&FontObject::PutColor>(F::Color, kPut, L"Color", 1),
                        Live<&FontObject::GetBold>(F::Bold, kGet, L"Bold", 0),
                        Live<&FontObject::PutBold>(F::Bold, kPut, L"Bold", 1)});
    return table;
  }
  std::wstring JournalLabel() const override { return L"Font " + Address(); }

  HRESULT GetName(DispatchCall& call) {
    return ReturnField(call, Field::FontName, [](const Style& s) { return _variant_t(Utf8ToWide(s.fontName).c_str()); });
  }
  HRESULT PutName(DispatchCall& call) {
    std::wstring name;
    if (HRESULT hr = call.Get(0, name); FAILED(hr)) return hr;
    // The length is counted on the wide string, before the conversion to UTF-8, where a character
    // outside ASCII takes more than one byte. The check comes before Apply, so a refused name
    // changes no cell.
    if (name.empty() || name.size() > 31) return Refuse(call, "A font name must have 1 to 31 characters");
    Apply(Field::FontName, [&](Style& s) { s.fontName = WideToUtf8(name); });
    return S_OK;
  }
  // A double, as Excel answers; clients convert it (to VT_I2 and the like).
  HRESULT GetSize(DispatchCall& call) {
    return ReturnField(call, Field::FontSize, [](const Style& s) { return _variant_t(s.fontSize); });
  }
  HRESULT PutSize(DispatchCall& call) {
    double size = 0;
    if (HRESULT hr = call.Get(0, size); FAILED(hr)) return hr;
    if (!(size >= 1 && size <= 409)) return Refuse(call, "A font size must be from 1 to 409 points");
    Apply(Field::FontSize, [&](Style& s) { s.fontSize = size; });
    return S_OK;
  }
  HRESULT GetColor(DispatchCall& call) {
    return ReturnField(call, Field::FontColor, [](const Style& s) { return _variant_t(double(s.fontColor)); });
  }
  HRESULT PutColor(DispatchCall& call) {
    uint32_t color = 0;
    // The qualification is needed: this class's own GetColor property handler hides the base
    // helper of the same name, and the unqualified call with two arguments would not compile. The
    // Interior and Border handlers qualify it for the same reason.
    if (HRESULT hr = Target::GetColor(call, color); FAILED(hr)) return hr;
    Apply(Field::FontColor, [&](Style& s) { s.fontColor = color; });
    return S_OK;
  }
  HRESULT GetBold(DispatchCall& call) {
    return ReturnField(call, Field::Bold, [](const Style& s) { return _variant_t(s.bold); });
  }
  HRESULT PutBold(DispatchCall& call) {
    bool bold = false;
    if (HRESULT hr = call.Get(0, bold); FAILED(hr)) return hr;
    Apply(Field::Bold, [&](Style& s) { s.bold = bold; });
    return S_OK;
  }
};

// --- Interior

class InteriorObject final : public Target {
 public:
  InteriorObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet, Rect rect)
      : Target(Table(), UUIDOF(Excel::Interior), std::move(app), std::move(book), sheet, rect) {}
  static const DispatchTable& Table() {
    namespace I = M::Interior;
    static const DispatchTable table(
        I::kInterface, {Live<&InteriorObject::GetColor>(I::Color, kGet, L"Color", 0),
                        Live<&InteriorObject::PutColor>(I::Color, kPut, L"Color", 1),
                        Live<&InteriorObject::GetPattern>(I::Pattern, kGet, L"Pattern", 0),
                        Live<&InteriorObject::PutPattern>(I::Pattern, kPut, L"Pattern", 1),
                        Live<&InteriorObject::GetPatternColor>(I::PatternColor, kGet, L"PatternColor", 0),
                        Live<&InteriorObject::PutPatternColor>(I::PatternColor, kPut, L"PatternColor", 1)});
    return table;
  }
  std::wstring JournalLabel() const override { return L"Interior " + Address(); }

  HRESULT GetColor(DispatchCall& call) {
    return ReturnField(call, Field::FillColor, [](const Style& s) { return _variant_t(double(s.fillColor)); });
  }
  // A colour on cells without a pattern fills them solid, as in Excel.
  HRESULT PutColor(DispatchCall& call) {
    uint32_t color = 0;
    if (HRESULT hr = Target::GetColor(call, color); FAILED(hr)) return hr;
    bool unfilled = true;
    // The lambda both stores and returns the test, so the visit is to end at the first cell that
    // has a pattern, leaving unfilled false. Unfilled stays true just when all the cells have
    // xlNone. In a range where some cells have a pattern, the colour is written but no pattern is.
    m_sheet->VisitStyles(m_rect, [&](const Style& s) { return unfilled = s.pattern == Excel::xlNone; });
    Apply(Field::FillColor, [&](Style& s) { s.fillColor = color; });
    if (unfilled) Apply(Field::Pattern, [](Style& s) { s.pattern = Excel::xlSolid; });
    return S_OK;
  }
  HRESULT GetPattern(DispatchCall& call) {
    return ReturnField(call, Field::Pattern, [](const Style& s) { return _variant_t(long(s.pattern)); });
  }
  HRESULT PutPattern(DispatchCall& call) {
    LONG pattern = 0;
    // GetConstant limits the value to the entries of kPatterns, so what reaches the style is a
    // pattern that the table knows. Only Field::Pattern is applied; the two colours are separate
    // fields with their own puts.
    if (HRESULT hr = GetConstant(call, kPatterns, "pattern", pattern); FAILED(hr)) return hr;
    Apply(Field::Pattern, [&](Style& s) { s.pattern = pattern; });
    return S_OK;
  }
  HRESULT GetPatternColor(DispatchCall& call) {
    return ReturnField(call, Field::PatternColor, [](const Style& s) { return _variant_t(double(s.patternColor)); });
  }
  HRESULT PutPatternColor(DispatchCall& call) {
    uint32_t color = 0;
    if (HRESULT hr = Target::GetColor(call, color); FAILED(hr)) return hr;
    Apply(Field::PatternColor, [&](Style& s) { s.patternColor = color; });
    return S_OK;
  }
};

// --- Border, Borders

class BorderObject final : public Target {
 public:
  BorderObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet, Rect rect, int edge)
      : Target(Table(), UUIDOF(Excel::Border), std::move(app), std::move(book), sheet, rect), m_edge(edge) {}
  static const DispatchTable& Table() {
    namespace B = M::Border;
    static const DispatchTable table(
        B::kInterface, {Live<&BorderObject::GetLineStyle>(B::LineStyle, kGet, L"LineStyle", 0),
                        Live<&BorderObject::PutLineStyle>(B::LineStyle, kPut, L"LineStyle", 1),
                        Live<&BorderObject::GetColor>(B::Color, kGet, L"Color", 0),
                        Live<&BorderObject::PutColor>(B::Color, kPut, L"Color", 1)});
    return table;
  }
  std::wstring JournalLabel() const override { return L"Border " + std::to_wstring(m_edge) + L" " + Address(); }

  HRESULT GetLineStyle(DispatchCall& call) {
    return Read(call, [](const Border& b) { return _variant_t(long(b.lineStyle)); });
  }
  HRESULT PutLineStyle(DispatchCall& call) {
    LONG line = 0;
    if (HRESULT hr = GetConstant(call, kLineStyles, "line style", line); FAILED(hr)) return hr;
    // Changes the line alone; Write supplies the colour that the edge already has. Setting a style
    // after a colour therefore keeps that colour.
    Write([&](Border& b) { b.lineStyle = line; });
    return S_OK;
  }
  HRESULT GetColor(DispatchCall& call) {
    return Read(call, [](const Border& b) { return _variant_t(double(b.color)); });
  }
  // A colour on an edge without a line draws a continuous one.
  HRESULT PutColor(DispatchCall& call) {
    uint32_t color = 0;
    if (HRESULT hr = Target::GetColor(call, color); FAILED(hr)) return hr;
    // Both changes are made in one callback, so Write stores the colour and the line together. An
    // edge that already has a line, for instance a dashed one, keeps its style and takes the new
    // colour.
    Write([&](Border& b) {
      b.color = color;
      if (b.lineStyle == Excel::xlLineStyleNone) b.lineStyle = Excel::xlContinuous;
    });
    return S_OK;
  }

 private:
  // The cells an edge of the range lies on, and their side; an inside edge
  // is also the opposite side of the next cells.
  struct Part {
    Rect rect;
    Side side;
  };
  // At most two parts; count 0 for an inside edge that a single row or
  // column does not have. (Kept off the heap: a border is put often.)
  struct Parts {
    // An outer edge fills the first entry. An inside edge fills both, one for each of the two
    // cells that meet at the line, and Read and Write treat the first as the leading one.
    Part part[2];
    int count;
  };
  // Turns m_edge into rectangles. For B2:D4, that is rows 2 to 4 and columns 2 to 4, xlEdgeLeft
  // gives column 2 with Side::Left. xlInsideVertical gives columns 2 to 3 with Side::Right and
  // columns 3 to 4 with Side::Left; column 3 is in both parts because it has an inside line on
  // each side.
  Parts EdgeParts() const {
    const Rect& r = m_rect;
    switch (m_edge) {
      case Excel::xlEdgeLeft: return {{{{r.r1, r.c1, r.r2, r.c1}, Side::Left}}, 1};
      case Excel::xlEdgeTop: return {{{{r.r1, r.c1, r.r1, r.c2}, Side::Top}}, 1};
      case Excel::xlEdgeBottom: return {{{{r.r2, r.c1, r.r2, r.c2}, Side::Bottom}}, 1};
      case Excel::xlEdgeRight: return {{{{r.r1, r.c2, r.r2, r.c2}, Side::Right}}, 1};
      case Excel::xlInsideVertical:
        // Must come before the rectangles are built: with c1 == c2 the first part would end at
        // column c1 - 1, before it starts. The row case below is guarded in the same way.
        if (r.c1 == r.c2) return {{}, 0};
        return {{{{r.r1, r.c1, r.r2, r.c2 - 1}, Side::Right}, {{r.r1, r.c1 + 1, r.r2, r.c2}, Side::Left}}, 2};
      // Stands for xlInsideHorizontal, the one index left from those that BordersObject::GetItem
      // lets through. An index added there needs its own case here, or it would be drawn as inside
      // horizontal lines.
      default:
        if (r.r1 == r.r2) return {{}, 0};
        return {{{{r.r1, r.c1, r.r2 - 1, r.c2}, Side::Bottom}, {{r.r1 + 1, r.c1, r.r2, r.c2}, Side::Top}}, 2};
    }
  }
  HRESULT Read(DispatchCall& call, const std::function<_variant_t(const Border&)>& value) const {
    const Parts parts = EdgeParts();
    // An inside edge that the range does not have is no error: the client gets the line style or
    // colour of a default Border. Write matches this by doing nothing, and the put still succeeds.
    if (parts.count == 0) return call.Return(value(Border()));
    // For an inside edge just the first part is read, for example the right sides of the left-hand
    // cells. Write puts the same border on both parts, so after a put through this edge the first
    // part speaks for the line.
    const Part& first = parts.part[0];
    const Side side = first.side;
    return ReturnField(call, first.rect, BorderField(side), [&](const Style& s) { return value(s.border(side)); });
  }
  void Write(const std::function<void(Border&)>& change) {
    const Parts parts = EdgeParts();
    if (parts.count == 0) return;
    const Part& first = parts.part[0];
    // The model takes a side's border as one field that holds line and colour together, so a put
    // of one must supply the other. It comes from the top-left cell of the first part, and the
    // changed border then goes to the whole edge. Current is a copy, so it stays the same while
    // the loop below applies it.
    Border current = m_sheet->Resolved(first.rect.r1, first.rect.c1).border(first.side);
    change(current);
    for (int i = 0; i < parts.count; ++i) {
      const Part& part = parts.part[i];
      Apply(part.rect, BorderField(part.side), [&](Style& s) { s.border(part.side) = current; });
    }
  }

  // One of the six indexes from xlEdgeLeft to xlInsideHorizontal. BordersObject::GetItem checks
  // this before it makes the object; the constructor and EdgeParts do not check again.
  int m_edge;
};

class BordersObject final : public Target {
 public:
  BordersObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet, Rect rect)
      : Target(Table(), UUIDOF(Excel::Borders), std::move(app), std::move(book), sheet, rect) {}
  static const DispatchTable& Table() {
    // Item is registered for a property read and for a method call, because late-bound clients may
    // ask for Borders(7) in either way.
    static const DispatchTable table(M::Borders::kInterface,
                                     {Live<&BordersObject::GetItem>(M::Borders::Item, kGetOrMethod, L"Item", 1)});
    return table;
  }
  std::wstring JournalLabel() const override { return L"Borders " + Address(); }
  HRESULT GetItem(DispatchCall& call) {
    LONG edge = 0;
    if (HRESULT hr = call.Get(0, edge); FAILED(hr)) return hr;
    // Two comparisons are enough because the six indexes have consecutive values, 7 to 12. The
    // diagonal borders, 5 and 6, lie below them and get DISP_E_BADINDEX like any other number
    // outside.
    if (edge < Excel::xlEdgeLeft || edge > Excel::xlInsideHorizontal) return DISP_E_BADINDEX;
    return call.Return(Object(new BorderObject(m_app, m_book, m_sheet, m_rect, edge)));
  }
};

// --- Range

class RangeObject final : public Target {
 public:
  RangeObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet, Rect rect,
              RangeMode mode)
      : Target(Table(), UUIDOF(Excel::Range), std::move(app), std::move(book), sheet, rect), m_mode(mode) {}
  static const DispatchTable& Table() {
    namespace R = M::Range;
    // Value and Value2 share their handlers. Value may carry an extra argument before the new
    // value, hence 0 to 1 arguments for the read and 1 to 2 for the put; GetValue does not look at
    // it, and PutValue takes the last argument. The minimum of 1 also keeps Count() - 1 in
    // PutValue from wrapping below zero.
    static const DispatchTable table(
        R::kInterface,
        {Live<&RangeObject::GetValue>(R::Value, kGet, L"Value", 0, 1),
         Live<&RangeObject::PutValue>(R::Value, kPut, L"Value", 1, 2),
         Live<&RangeObject::GetValue>(R::Value2, kGet, L"Value2", 0),
         Live<&RangeObject::PutValue>(R::Value2, kPut, L"Value2", 1),
         Live<&RangeObject::GetText>(R::Text, kGet, L"Text", 0),
         Live<&RangeObject::GetCount>(R::Count, kGet, L"Count", 0),
         Live<&RangeObject::GetItem>(R::Item, kGetOrMethod, L"Item", 1, 2),
         Live<&RangeObject::GetRows>(R::Rows, kGet, L"Rows", 0),
         Live<&RangeObject::GetColumns>(R::Columns, kGet, L"Columns", 0),
         Live<&RangeObject::GetRow>(R::Row, kGet, L"Row", 0),
         Live<&RangeObject::GetColumn>(R::Column, kGet, L"Column", 0),
         Live<&RangeObject::Select>(R::Select, kMethod, L"Select", 0),
         Live<&RangeObject::Copy>(R::Copy, kMethod, L"Copy", 0, 1),
         Live<&RangeObject::Merge>(R::Merge, kMethod, L"Merge", 0, 1),
         Live<&RangeObject::UnMerge>(R::UnMerge, kMethod, L"UnMerge", 0),
         Live<&RangeObject::GetFont>(R::Font, kGet, L"Font", 0),
         Live<&RangeObject::GetInterior>(R::Interior, kGet, L"Interior", 0),
         Live<&RangeObject::GetBorders>(R::Borders, kGet, L"Borders", 0),
         Live<&RangeObject::GetHAlign>(R::HorizontalAlignment, kGet, L"HorizontalAlignment", 0),
         Live<&RangeObject::PutHAlign>(R::HorizontalAlignment, kPut, L"HorizontalAlignment", 1),
         Live<&RangeObject::GetVAlign>(R::VerticalAlignment, kGet, L"VerticalAlignment", 0),
         Live<&RangeObject::PutVAlign>(R::VerticalAlignment, kPut, L"VerticalAlignment", 1),
         Live<&RangeObject::GetWrap>(R::WrapText, kGet, L"WrapText", 0),
         Live<&RangeObject::PutWrap>(R::WrapText, kPut, L"WrapText", 1),
         Live<&RangeObject::GetOrientation>(R::Orientation, kGet, L"Orientation", 0),
         Live<&RangeObject::PutOrientation>(R::Orientation, kPut, L"Orientation", 1),
         Live<&RangeObject::GetNumberFormat>(R::NumberFormat, kGet, L"NumberFormat", 0),
         Live<&RangeObject::PutNumberFormat>(R::NumberFormat, kPut, L"NumberFormat", 1),
         Live<&RangeObject::GetColumnWidth>(R::ColumnWidth, kGet, L"ColumnWidth", 0),
         Live<&RangeObject::PutColumnWidth>(R::ColumnWidth, kPut, L"ColumnWidth", 1),
         Live<&RangeObject::GetRowHeight>(R::RowHeight, kGet, L"RowHeight", 0),
         Live<&RangeObject::PutRowHeight>(R::RowHeight, kPut, L"RowHeight", 1)});
    return table;
  }
  std::wstring JournalLabel() const override { return L"Range " + Address(); }
  // Hands out bare pointers and takes no reference, so the result may be used just while this
  // range object is alive. Copy meets this by using it within the call that has the range as its
  // argument.
  RangeRef Ref() const { return {m_book.get(), m_sheet, m_rect}; }

  // One cell's stored value: VT_R8, VT_BSTR, VT_BOOL, or VT_EMPTY.
  HRESULT GetValue(DispatchCall& call) {
    if (m_rect.Area() != 1) return Refuse(call, "The values of several cells cannot be read at once; read each cell");
    const Cell* cell = m_sheet->Find(m_rect.r1, m_rect.c1);
    // The sheet has no entry for a cell that was not stored, and such a cell reads as VT_EMPTY,
    // the same answer as a stored cell of Kind::Empty.
    if (!cell) return call.Return(_variant_t());
    switch (cell->kind) {
      case Kind::Number: return call.Return(cell->number);
      case Kind::Text: return call.Return(Utf8ToWide(cell->text).c_str());
      // A boolean cell keeps its value in number. Comparing with 0 makes the result a bool, so the
      // client gets VT_BOOL and not a number.
      case Kind::Boolean: return call.Return(cell->number != 0);
      case Kind::Empty: break;
    }
    return call.Return(_variant_t());
  }
  // The value (the last argument) goes into every cell of the range; a
  // text is read as typed input.
  HRESULT PutValue(DispatchCall& call) {
    const UINT last = call.Count() - 1;
    const VARTYPE vt = V_VT(&call.Arg(last));
    // Chosen once from the type of the value and then called for each cell. The lambdas refer to
    // the locals text, number and boolean of this function, so put must not be kept beyond it.
    std::function<void(uint32_t, uint32_t)> put;
    std::wstring text;
    double number = 0;
    bool boolean = false;
    if (vt == VT_EMPTY || vt == VT_NULL) {
      put = [&](uint32_t r, uint32_t c) { m_sheet->Clear(r, c); };
    } else if (vt == VT_BSTR) {
      if (HRESULT hr = call.Get(last, text); FAILED(hr)) return hr;
      const std::string utf8 = WideToUtf8(text);
      // Captures utf8 by value, unlike the other branches: the string is declared inside this
      // block and is gone by the time the loop below calls put.
      put = [this, utf8](uint32_t r, uint32_t c) { m_sheet->SetTyped(r, c, utf8); };
    } else if (vt == VT_BOOL) {
      if (HRESULT hr = call.Get(last, boolean); FAILED(hr)) return hr;
      put = [&](uint32_t r, uint32_t c) { m_sheet->SetBoolean(r, c, boolean); };
    } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_ERROR) {
      // Object references and error values are turned away here, before the last branch would try
      // to read them as numbers. An omitted argument arrives as VT_ERROR in Automation, so it is
      // refused too and does not clear the cells.
      return DISP_E_TYPEMISMATCH;
    } else {
      if (HRESULT hr = call.Get(last, number); FAILED(hr)) return hr;
      put = [&](uint32_t r, uint32_t c) { m_sheet->SetNumber(r, c, number); };
    }
    // Tested before the first write, so a refused put leaves the range as it was. One whole
    // column, 1,048,576 cells, is still accepted; two whole columns are not.
    if (m_rect.Area() > kMaxRows) return Refuse(call, "A value can be put into at most 1,048,576 cells at once");
    for (uint32_t r = m_rect.r1; r <= m_rect.r2; ++r)
      for (uint32_t c = m_rect.c1; c <= m_rect.c2; ++c) put(r, c);
    return S_OK;
  }
  // The text shown: one cell's, or the one all cells show, else VT_NULL.
  HRESULT GetText(DispatchCall& call) {
    std::set<std::string> texts;
    // Counts the cells found in storage, since the loop sees no others. Comparing it with the area
    // afterwards shows whether the range also has cells that were not stored.
    uint64_t stored = 0;
    // Goes from the first stored row at or after r1 and skips gaps, so the cost follows the stored
    // rows and not the size of the range. A whole column with three filled rows takes three steps.
    for (auto row = m_sheet->Rows().lower_bound(m_rect.r1); row != m_sheet->Rows().end() && row->first <= m_rect.r2;
         ++row)
      for (const Cell& cell : row->second.cells)
        if (cell.Column() >= m_rect.c1 && cell.Column() <= m_rect.c2) {
          ++stored;
          texts.insert(DisplayText(&cell, m_sheet->Resolved(&row->second, &cell, cell.Column()).numberFormat));
          if (texts.size() > 1) return call.Return(Null());
        }
    // Cells that are not stored show an empty text, which counts as one more text. With three
    // cells of which one shows "a", stored is 1, the set becomes "a" and "", and the answer is
    // VT_NULL. With nothing stored the set holds just "", which is returned.
    if (stored < m_rect.Area()) texts.insert(std::string());
    return call.Return(texts.size() == 1 ? _variant_t(Utf8ToWide(*texts.begin()).c_str()) : Null());
  }
  HRESULT GetCount(DispatchCall& call) {
    const uint64_t n = m_mode == RangeMode::Rows ? m_rect.Rows() : m_mode == RangeMode::Columns ? m_rect.Columns()
                                                                                                 : m_rect.Area();
    // The result is a 32-bit long. A whole sheet has 1,048,576 times 16,384 cells, about 17
    // billion, so its cell count overflows, while the counts of its rows and columns fit.
    if (n > INT32_MAX) return DISP_E_OVERFLOW;
    return call.Return(static_cast<long>(n));
  }
  // Item(row, column) from the range's top-left (1, 1); Item(i) the i-th
  // cell (row by row), row or column. Nothing may fall outside the sheet.
  HRESULT GetItem(DispatchCall& call) {
    LONG a = 0, b = 1;
    if (HRESULT hr = call.Get(0, a); FAILED(hr)) return hr;
    // A second argument that is passed but marked as missing counts as not given, so Item(3,
    // missing) is read as Item(3).
    const bool two = call.Count() == 2 && !call.IsMissing(1);
    if (two)
      if (HRESULT hr = call.Get(1, b); FAILED(hr)) return hr;
    // Signed 64-bit values let the sums go below 1 or beyond the sheet without wrapping. The range
    // checks then see the true result, and the casts back to uint32_t happen after them.
    int64_t row = m_rect.r1, col = m_rect.c1;
    Rect result;
    if (!two && m_mode == RangeMode::Rows) {
      // On the rows of B2:D4, Item(2) gives row 2 + 2 - 1 = 3, so B3:D3. The result stays in Rows
      // mode, so its Count is 1 and not 3. The index may leave the range as long as the row is on
      // the sheet: Item(4) is B5:D5.
      row += int64_t(a) - 1;
      if (row < 1 || row > kMaxRows) return Refuse(call, "The row lies outside the sheet");
      result = {uint32_t(row), m_rect.c1, uint32_t(row), m_rect.c2};
      return call.Return(Object(new RangeObject(m_app, m_book, m_sheet, result, RangeMode::Rows)));
    }
    if (!two && m_mode == RangeMode::Columns) {
      col += int64_t(a) - 1;
      if (col < 1 || col > kMaxColumns) return Refuse(call, "The column lies outside the sheet");
      result = {m_rect.r1, uint32_t(col), m_rect.r2, uint32_t(col)};
      return call.Return(Object(new RangeObject(m_app, m_book, m_sheet, result, RangeMode::Columns)));
    }
    if (two) {
      row += int64_t(a) - 1;
      col += int64_t(b) - 1;
    } else {
      // Counts along each row before going down. In B2:D4 the width is 3, so Item(5) has i = 4,
      // row 2 + 4 / 3 = 3 and column 2 + 4 % 3 = 3, which is C3. An index beyond the range goes on
      // below it at the same width: Item(10) is B5.
      const int64_t width = int64_t(m_rect.Columns()), i = int64_t(a) - 1;
      row += i >= 0 ? i / width : -1;
      col += i >= 0 ? i % width : 0;
    }
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
      return Refuse(call, "The cell lies outside the sheet (rows 1 to 1048576, columns 1 to 16384)");
    result = {uint32_t(row), uint32_t(col), uint32_t(row), uint32_t(col)};
    return call.Return(Object(new RangeObject(m_app, m_book, m_sheet, result, RangeMode::Cells)));
  }
  HRESULT GetRows(DispatchCall& call) {
    return call.Return(Object(new RangeObject(m_app, m_book, m_sheet, m_rect, RangeMode::Rows)));
  }
  HRESULT GetColumns(DispatchCall& call) {
    return call.Return(Object(new RangeObject(m_app, m_book, m_sheet, m_rect, RangeMode::Columns)));
  }
  HRESULT GetRow(DispatchCall& call) { return call.Return(static_cast<long>(m_rect.r1)); }
  HRESULT GetColumn(DispatchCall& call) { return call.Return(static_cast<long>(m_rect.c1)); }
  // Only cells of the active sheet can be selected, as in Excel.
  HRESULT Select(DispatchCall& call) {
    // The workbook is compared first, so the model is asked for its active sheet just when this
    // range's workbook is the active one. The sheet is compared by address, not by name.
    if (ActiveBook(*m_app) != m_book || &m_book->model->ActiveSheet() != m_sheet)
      return Refuse(call, "Select method of Range class failed: the sheet is not the active sheet");
    // Keeps the top-left cell of the range as the sheet's active cell; the extent of the selection
    // is not stored. An earlier entry for the sheet is replaced.
    m_book->activeCells[m_sheet] = {m_rect.r1, m_rect.c1};
    return call.Return(true);
  }
  // Values, formulas and formats, the top-left at the destination's.
  HRESULT Copy(DispatchCall& call) {
    if (call.Count() == 0 || call.IsMissing(0)) return Refuse(call, "Copy needs a Destination: there is no clipboard");
    RangeRef to;
    if (HRESULT hr = GetRangeArg(call, 0, to); FAILED(hr)) return hr;
    // The check in Live covers this range's own workbook and not the destination's, which may be
    // another one. It has to come before to.sheet is used.
    if (to.book->closed) return Refuse(call, "The destination's workbook has been closed");
    if (m_rect.Area() > kMaxRows) return Refuse(call, "At most 1,048,576 cells can be copied at once");
    // Excel pastes the whole rectangle or nothing.
    if (uint64_t(to.rect.r1) + m_rect.r2 - m_rect.r1 > kMaxRows ||
        uint64_t(to.rect.c1) + m_rect.c2 - m_rect.c1 > kMaxColumns)
      return Refuse(call, "The copied cells do not fit on the sheet at the destination");
    // Only the top-left of the destination counts; its size is ignored. The fit test above works
    // on the last row and column to be written: three rows placed at row 1,048,574 end at
    // 1,048,576 and pass, one row lower they are refused. The sum is 64-bit so that it cannot
    // wrap.
    m_sheet->CopyTo(m_rect, *to.sheet, to.rect.r1, to.rect.c1);
    return call.Return(true);
  }
  // Across true merges each row of the range on its own.
  HRESULT Merge(DispatchCall& call) {
    bool across = false;
    if (call.Count() == 1 && !call.IsMissing(0))
      if (HRESULT hr = call.Get(0, across); FAILED(hr)) return hr;
    if (!across) {
      m_sheet->Merge(m_rect);
      return S_OK;
    }
    // For A2:C4 this merges A2:C2, A3:C3 and A4:C4 separately, where the plain call makes one
    // merged area of all nine cells.
    for (uint32_t r = m_rect.r1; r <= m_rect.r2; ++r) m_sheet->Merge({r, m_rect.c1, r, m_rect.c2});
    return S_OK;
  }
  HRESULT UnMerge(DispatchCall&) {
    m_sheet->UnMerge(m_rect);
    return S_OK;
  }
  HRESULT GetFont(DispatchCall& call) { return call.Return(Object(new FontObject(m_app, m_book, m_sheet, m_rect))); }
  HRESULT GetInterior(DispatchCall& call) {
    return call.Return(Object(new InteriorObject(m_app, m_book, m_sheet, m_rect)));
  }
  HRESULT GetBorders(DispatchCall& call) {
    return call.Return(Object(new BordersObject(m_app, m_book, m_sheet, m_rect)));
  }
  HRESULT GetHAlign(DispatchCall& call) {
    return ReturnField(call, Field::HAlign, [](const Style& s) { return _variant_t(long(s.hAlign)); });
  }
  HRESULT PutHAlign(DispatchCall& call) {
    LONG v = 0;
    if (HRESULT hr = GetConstant(call, kHAligns, "horizontal alignment", v); FAILED(hr)) return hr;
    Apply(Field::HAlign, [&](Style& s) { s.hAlign = v; });
    return S_OK;
  }
  HRESULT GetVAlign(DispatchCall& call) {
    return ReturnField(call, Field::VAlign, [](const Style& s) { return _variant_t(long(s.vAlign)); });
  }
  HRESULT PutVAlign(DispatchCall& call) {
    LONG v = 0;
    if (HRESULT hr = GetConstant(call, kVAligns, "vertical alignment", v); FAILED(hr)) return hr;
    Apply(Field::VAlign, [&](Style& s) { s.vAlign = v; });
    return S_OK;
  }
  HRESULT GetWrap(DispatchCall& call) {
    return ReturnField(call, Field::Wrap, [](const Style& s) { return _variant_t(s.wrap); });
  }
  HRESULT PutWrap(DispatchCall& call) {
    bool wrap = false;
    if (HRESULT hr = call.Get(0, wrap); FAILED(hr)) return hr;
    Apply(Field::Wrap, [&](Style& s) { s.wrap = wrap; });
    return S_OK;
  }
  HRESULT GetOrientation(DispatchCall& call) {
    return ReturnField(call, Field::Orientation, [](const Style& s) { return _variant_t(long(s.orientation)); });
  }
  // xlVertical (-4166), xlHorizontal (-4128) or an angle from -90 to 90.
  HRESULT PutOrientation(DispatchCall& call) {
    LONG v = 0;
    if (HRESULT hr = call.Get(0, v); FAILED(hr)) return hr;
    if (v != Excel::xlVertical && v != Excel::xlHorizontal && (v < -90 || v > 90))
      return Refuse(call, "The orientation must be -4166 (vertical) or an angle from -90 to 90: " + std::to_string(v));
    // An angle of 0 is stored as xlHorizontal, so both ways of asking for level text give one
    // stored value. Otherwise ReturnField would answer VT_NULL for a range that mixes them, though
    // the cells look alike. A client that puts 0 reads back -4128.
    Apply(Field::Orientation, [&](Style& s) { s.orientation = v == 0 ? Excel::xlHorizontal : v; });
    return S_OK;
  }
  HRESULT GetNumberFormat(DispatchCall& call) {
    return ReturnField(call, Field::NumberFormat,
                       [](const Style& s) { return _variant_t(Utf8ToWide(s.numberFormat).c_str()); });
  }
  // Any value that converts to text is a format code.
  HRESULT PutNumberFormat(DispatchCall& call) {
    std::wstring format;
    if (HRESULT hr = call.Get(0, format); FAILED(hr)) return hr;
    if (format.size() > 255) return Refuse(call, "A number format has at most 255 characters");
    // An empty code is stored as "General", so the field does not get an empty string from here.
    // The limit of 255 above counts the characters of the wide string, before the conversion to
    // UTF-8.
    Apply(Field::NumberFormat, [&](Style& s) { s.numberFormat = format.empty() ? "General" : WideToUtf8(format); });
    return S_OK;
  }
  // Widths and heights belong to whole columns and rows, whatever cells the range has.
  HRESULT GetColumnWidth(DispatchCall& call) {
    const double first = m_sheet->ColumnWidth(m_rect.c1);
    // Compares each further column with the first and stops at the first difference. For a range
    // of one column the loop does not run and its width is returned.
    for (uint32_t c = m_rect.c1 + 1; c <= m_rect.c2; ++c)
      if (m_sheet->ColumnWidth(c) != first) return call.Return(Null());
    return call.Return(first);
  }
  HRESULT PutColumnWidth(DispatchCall& call) {
    double width = 0;
    if (HRESULT hr = call.Get(0, width); FAILED(hr)) return hr;
    if (!(width >= 0 && width <= 255)) return Refuse(call, "A column width must be from 0 to 255 characters");
    for (uint32_t c = m_rect.c1; c <= m_rect.c2; ++c) m_sheet->SetColumnWidth(c, width);
    return S_OK;
  }
  HRESULT GetRowHeight(DispatchCall& call) {
    const double first = m_sheet->RowHeight(m_rect.r1);
    for (uint32_t r = m_rect.r1 + 1; r <= m_rect.r2; ++r)
      if (m_sheet->RowHeight(r) != first) return call.Return(Null());
    return call.Return(first);
  }
  HRESULT PutRowHeight(DispatchCall& call) {
    double height = 0;
    if (HRESULT hr = call.Get(0, height); FAILED(hr)) return hr;
    if (!(height >= 0 && height <= 409)) return Refuse(call, "A row height must be from 0 to 409 points");
    // A whole-column range is refused here, as its 1,048,576 rows would each get their own
    // SetRowHeight call. The test precedes the loop, so no row is changed on refusal.
    // PutColumnWidth has no such limit: a sheet has at most 16,384 columns.
    if (m_rect.Rows() > 65536) return Refuse(call, "At most 65,536 rows can be given a height at once");
    for (uint32_t r = m_rect.r1; r <= m_rect.r2; ++r) m_sheet->SetRowHeight(r, height);
    return S_OK;
  }

 private:
  // Affects just Count and Item with a single index. Values, formats and the other members work on
  // the same cells in each mode.
  RangeMode m_mode;
};

// --- PageSetup

class PageSetupObject final : public ExcelObject {
 public:
  PageSetupObject(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet)
      : ExcelObject(Table(), UUIDOF(Excel::PageSetup), std::move(app), std::move(book)), m_sheet(sheet) {}
  static const DispatchTable& Table() {
    namespace P = M::PageSetup;
    static const DispatchTable table(
        P::kInterface,
        {Live<&PageSetupObject::GetZoom>(P::Zoom, kGet, L"Zoom", 0),
         Live<&PageSetupObject::PutZoom>(P::Zoom, kPut, L"Zoom", 1),
         Live<&PageSetupObject::GetPaperSize>(P::PaperSize, kGet, L"PaperSize", 0),
         Live<&PageSetupObject::PutPaperSize>(P::PaperSize, kPut, L"PaperSize", 1),
         Live<&PageSetupObject::GetOrientation>(P::Orientation, kGet, L"Orientation", 0),
         Live<&PageSetupObject::PutOrientation>(P::Orientation, kPut, L"Orientation", 1),
         Live<&PageSetupObject::GetCenterH>(P::CenterHorizontally, kGet, L"CenterHorizontally", 0),
         Live<&PageSetupObject::PutCenterH>(P::CenterHorizontally, kPut, L"CenterHorizontally", 1),
         Live<&PageSetupObject::GetCenterV>(P::CenterVertically, kGet, L"CenterVertically", 0),
         Live<&PageSetupObject::PutCenterV>(P::CenterVertically, kPut, L"CenterVertically", 1)});
    return table;
  }
  std::wstring JournalLabel() const override { return L"PageSetup " + Utf8ToWide(m_sheet->name()); }

  HRESULT GetZoom(DispatchCall& call) { return call.Return(static_cast<long>(Page().zoom)); }
  HRESULT PutZoom(DispatchCall& call) { return PutInRange(call, Page().zoom, 10, 400, "Zoom must be from 10 to 400"); }
  HRESULT GetPaperSize(DispatchCall& call) { return call.Return(static_cast<long>(Page().paperSize)); }
  HRESULT PutPaperSize(DispatchCall& call) {
    return PutInRange(call, Page().paperSize, 1, 255, "Not a paper size this printer has");
  }
  HRESULT GetOrientation(DispatchCall& call) { return call.Return(static_cast<long>(Page().orientation)); }
  HRESULT PutOrientation(DispatchCall& call) {
    // The two constants are the neighbouring values 1 and 2, so a range test is as strict as a
    // lookup in a table.
    return PutInRange(call, Page().orientation, Excel::xlPortrait, Excel::xlLandscape,
                      "The orientation must be 1 (portrait) or 2 (landscape)");
  }
  HRESULT GetCenterH(DispatchCall& call) { return call.Return(Page().centerHorizontally); }
  // Get converts the argument straight into the sheet's page setup, and its result is the result
  // of the put. No further check is needed, since a bool has no range to test.
  HRESULT PutCenterH(DispatchCall& call) { return call.Get(0, Page().centerHorizontally); }
  HRESULT GetCenterV(DispatchCall& call) { return call.Return(Page().centerVertically); }
  HRESULT PutCenterV(DispatchCall& call) { return call.Get(0, Page().centerVertically); }

 private:
  // Returns a reference into the sheet, so the puts change the model directly and other PageSetup
  // objects of the same sheet see the change at once.
  PageSetup& Page() { return m_sheet->pageSetup(); }
  // Converts into a local first, so the field, which belongs to the live model, is assigned just
  // after the value has passed. Both bounds are included: for Zoom, 10 and 400 are accepted, 9 and
  // 401 refused.
  static HRESULT PutInRange(DispatchCall& call, int& field, LONG low, LONG high, const char* why) {
    LONG v = 0;
    if (HRESULT hr = call.Get(0, v); FAILED(hr)) return hr;
    if (v < low || v > high) return Refuse(call, why);
    field = v;
    return S_OK;
  }

  Worksheet* m_sheet;
};

}  // namespace

// The caller receives the new object's reference and must release it or hand it on, as Object()
// does. The sheet must belong to book, because the liveness check looks at book and does not test
// the sheet pointer.
IDispatch* NewRange(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet, Rect rect,
                    RangeMode mode) {
  return new RangeObject(std::move(app), std::move(book), sheet, rect, mode);
}

IDispatch* NewPageSetup(std::shared_ptr<AppState> app, std::shared_ptr<BookState> book, Worksheet* sheet) {
  return new PageSetupObject(std::move(app), std::move(book), sheet);
}

// Accepts an argument that GetOwn recognises as a RangeObject; otherwise its error is passed on
// and out stays as it was. The range is not released here, and the pointers in out stay usable
// while the argument keeps the range alive, so they must not be stored beyond the call.
HRESULT GetRangeArg(DispatchCall& call, UINT i, RangeRef& out) {
  RangeObject* range = nullptr;
  if (HRESULT hr = call.GetOwn(i, range); FAILED(hr)) return hr;
  out = range->Ref();
  return S_OK;
}

}  // namespace zeqx::excel

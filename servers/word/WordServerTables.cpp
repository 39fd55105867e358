// The Word server's table objects: Tables, Table, Cell, Columns and
// Column, Rows and Row, Borders and Shading, over the model's tables.
#include "platform/interfaces/Word.h"
#include "servers/word/WordServerObject.h"

namespace zeqx::word {
namespace {

using TablePtr = std::shared_ptr<Table>;

// "Table 2": its number in the document now, which moves as tables are
// added before it.
std::wstring TableLabel(const DocumentSlot& slot, const Table& table) {
  // The table is found by identity, comparing addresses, so two tables with equal content are
  // still told apart. Each label costs a walk through the document's tables.
  const auto tables = slot.model->Tables();
  for (size_t i = 0; i < tables.size(); ++i) {
    if (tables[i].get() == &table) return L"Table " + std::to_wstring(i + 1);
  }
  // A label can be asked for without passing Refuse, so a table that is no longer in the list
  // needs an answer here too.
  return L"Table (deleted)";
}

// The base of the objects over one table: a table that left the story
// (its range deleted) is a deleted object, as in Word.
class TablePart : public WordObject {
 public:
  // The table is shared with the model, so this object can still hold it after it has left the
  // story. That is why Refuse has to ask the model and cannot rely on the pointer.
  TablePart(const DispatchTable& table, REFIID iid, const SessionPtr& session, const SlotPtr& slot, TablePtr model)
      : WordObject(table, iid, session, slot), m_table(std::move(model)) {}
  // Live calls Refuse on the handler's own class, so the handlers of the classes derived from this
  // one get this check in place of the base's. It must call the base itself, or a quit application
  // and a closed document would go unnoticed.
  HRESULT Refuse(DispatchCall& call) const {
    const HRESULT hr = WordObject::Refuse(call);
    if (hr != S_OK) return hr;
    // A negative start is how the model says that the table is not in the story; 0 is a valid
    // start, for a table at the very front.
    if (document().model->TableStart(*m_table) < 0) return call.Fail(kObjectDeleted, L"Object has been deleted.");
    return S_OK;
  }

 protected:
  Table& table() const { return *m_table; }
  // Handed to the objects made from this one, so that they all work on one table and can be
  // compared by pointer, as Merge does.
  const TablePtr& tablePtr() const { return m_table; }
  std::wstring Label() const { return TableLabel(document(), *m_table); }

 private:
  TablePtr m_table;
};

// A colour index as Word takes it for a shading or a font: 0 automatic
// or one of Word's sixteen.
HRESULT ReadColorIndex(DispatchCall& call, std::string* rgb) {
  LONG index = 0;
  const HRESULT hr = call.Get(0, index);
  if (FAILED(hr)) return hr;
  // Automatic is tested on its own because it is allowed besides the sixteen colours. The text is
  // written only after this check, so a refused index leaves the caller's string as it was.
  if (index != Word::wdAuto && !IsColorIndex(index)) return call.Fail(kBadParameter, L"The value is out of range.");
  *rgb = ColorIndexToRgb(index);
  return S_OK;
}

// Reads a width for a cell or a column. The number is stored before it is checked, so callers may
// use it only when the result is a success.
HRESULT ReadPoints(DispatchCall& call, float* points) {
  const HRESULT hr = call.Get(0, *points);
  if (FAILED(hr)) return hr;
  // The condition is written as "not inside" on purpose: a NaN fails both comparisons and is
  // refused, whereas a test for below 0 or above 1584 would let it through. Both limits themselves
  // are allowed.
  if (!(*points >= 0.0f && *points <= 1584.0f)) return call.Fail(kBadParameter, L"The width is out of range.");
  return S_OK;
}

// ---- Shading: of a cell, a column or a row.

class ShadingObject final : public TablePart {
 public:
  // Tells which of the two positions counts: a cell uses both, a column ignores the row and a row
  // ignores the column. The unused one is passed as 0.
  enum class Of { Cell, Column, Row };
  ShadingObject(const SessionPtr& session, const SlotPtr& slot, TablePtr model, Of of, int row, int column)
      : TablePart(Table(), UUIDOF(Word::Shading), session, slot, std::move(model)), m_of(of), m_row(row),
        m_column(column) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Shading", {
        Live<&ShadingObject::PutBackground>(Word::Shading::BackgroundPatternColorIndex, DISPATCH_PROPERTYPUT,
                                            L"BackgroundPatternColorIndex", 1),
    });
    return table;
  }
  std::wstring JournalLabel() const override {
    switch (m_of) {
      case Of::Cell: return L"Shading of Cell " + std::to_wstring(m_row) + L"," + std::to_wstring(m_column);
      case Of::Column: return L"Shading of Column " + std::to_wstring(m_column);
      // Leaves the switch for the return below it, so that the function returns a label on every
      // path.
      case Of::Row: break;
    }
    return L"Shading of Row " + std::to_wstring(m_row);
  }

  HRESULT PutBackground(DispatchCall& call) {
    std::string rgb;
    const HRESULT hr = ReadColorIndex(call, &rgb);
    if (FAILED(hr)) return hr;
    // The cell, column or row may have gone since this object was handed out. It is then reported
    // as deleted, where the cell object itself would say that the member does not exist.
    if (!Set(rgb)) return call.Fail(kObjectDeleted, L"Object has been deleted.");
    return S_OK;
  }

 private:
  // The colour is applied by position at the time of the call. Nothing is held from when the
  // object was made, so the shading goes to what stands at that place now.
  bool Set(const std::string& rgb) {
    if (m_of == Of::Column) return table().SetColumnShading(m_column, rgb);
    if (m_of == Of::Row) return table().SetRowShading(m_row, rgb);
    auto* cell = table().CellAt(m_row, m_column);
    // No cell begins at this position any more, for instance after a merge; false lets the caller
    // report it.
    if (cell == nullptr) return false;
    cell->shadingRgb = rgb;
    return true;
  }

  Of m_of;
  int m_row;
  int m_column;
};

// ---- Cell

class CellObject final : public TablePart {
 public:
  // The cell is remembered by row and column, not by pointer, so a merge or split cannot leave a
  // dangling one. The object then means whatever cell is at that place now, and each method has to
  // look it up and be ready for none.
  CellObject(const SessionPtr& session, const SlotPtr& slot, TablePtr model, int row, int column)
      : TablePart(Table(), UUIDOF(Word::Cell), session, slot, std::move(model)), m_row(row), m_column(column) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Cell", {
        Live<&CellObject::GetRange>(Word::Cell::Range, DISPATCH_PROPERTYGET, L"Range", 0),
        Live<&CellObject::PutWidth>(Word::Cell::Width, DISPATCH_PROPERTYPUT, L"Width", 1),
        Live<&CellObject::GetWidth>(Word::Cell::Width, DISPATCH_PROPERTYGET, L"Width", 0),
        Live<&CellObject::GetShading>(Word::Cell::Shading, DISPATCH_PROPERTYGET, L"Shading", 0),
        Live<&CellObject::Merge>(Word::Cell::Merge, DISPATCH_METHOD, L"Merge", 1),
        Live<&CellObject::Split>(Word::Cell::Split, DISPATCH_METHOD, L"Split", 0, 2),
        Live<&CellObject::PutVerticalAlignment>(Word::Cell::VerticalAlignment, DISPATCH_PROPERTYPUT,
                                                L"VerticalAlignment", 1),
        Live<&CellObject::GetVerticalAlignment>(Word::Cell::VerticalAlignment, DISPATCH_PROPERTYGET,
                                                L"VerticalAlignment", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override {
    return L"Cell " + std::to_wstring(m_row) + L"," + std::to_wstring(m_column) + L" of " + Label();
  }

  HRESULT GetRange(DispatchCall& call) {
    long start = 0, end = 0;
    // The model works out where the cell's text lies at this moment. The positions go into a new
    // range object, which follows later edits by its own anchor.
    if (!document().model->CellRange(table(), m_row, m_column, &start, &end)) return Gone(call);
    return ReturnObject(call, NewRange(sessionPtr(), documentPtr(), start, end));
  }
  HRESULT GetWidth(DispatchCall& call) {
    const auto* cell = table().CellAt(m_row, m_column);
    return cell == nullptr ? Gone(call) : call.Return(cell->width);
  }
  HRESULT PutWidth(DispatchCall& call) {
    float points = 0;
    // The value is checked before the cell is looked up, so a bad width on a vanished cell is
    // reported as a bad width.
    const HRESULT hr = ReadPoints(call, &points);
    if (FAILED(hr)) return hr;
    auto* cell = table().CellAt(m_row, m_column);
    if (cell == nullptr) return Gone(call);
    cell->width = points;
    return S_OK;
  }
  HRESULT GetVerticalAlignment(DispatchCall& call) {
    const auto* cell = table().CellAt(m_row, m_column);
    return cell == nullptr ? Gone(call) : call.Return(static_cast<long>(cell->verticalAlignment));
  }
  HRESULT PutVerticalAlignment(DispatchCall& call) {
    LONG value = 0;
    const HRESULT hr = call.Get(0, value);
    if (FAILED(hr)) return hr;
    // The three values are compared one by one because they are not consecutive: top is 0, center
    // 1 and bottom 3. A test from top to bottom would accept 2.
    if (value != Word::wdCellAlignVerticalTop && value != Word::wdCellAlignVerticalCenter &&
        value != Word::wdCellAlignVerticalBottom) {
      return call.Fail(kBadParameter, L"The value is out of range.");
    }
    auto* cell = table().CellAt(m_row, m_column);
    if (cell == nullptr) return Gone(call);
    cell->verticalAlignment = static_cast<int>(value);
    return S_OK;
  }
  HRESULT GetShading(DispatchCall& call) {
    // Refuses early, so that no shading object is made for a cell that is not there. The shading
    // looks again when a colour is put, as the cell can vanish in between.
    if (table().CellAt(m_row, m_column) == nullptr) return Gone(call);
    return ReturnObject(call, new ShadingObject(sessionPtr(), documentPtr(), tablePtr(), ShadingObject::Of::Cell,
                                                m_row, m_column));
  }
  // Merge(MergeTo): another cell of this table, ours.
  HRESULT Merge(DispatchCall& call) {
    CellObject* other = nullptr;
    // GetOwn fails for anything but one of this server's own objects, so the fields of the other
    // cell can be read directly afterwards.
    const HRESULT hr = call.GetOwn(0, other);
    if (FAILED(hr)) return hr;
    // Row and column mean something only within one table, so both cells must share it. This also
    // covers the other object's state: its table is the one that has just passed Refuse here.
    if (other->tablePtr() != tablePtr()) return call.Fail(kBadParameter, L"The cells are in different tables.");
    std::wstring error;
    // Whether the two cells can be merged is for the model to judge; its text becomes the error's
    // description. This object keeps its position, and the other may find no cell at its own
    // afterwards.
    if (!document().model->MergeCells(table(), m_row, m_column, other->m_row, other->m_column, &error)) {
      return call.Fail(kBadParameter, error.c_str());
    }
    return S_OK;
  }
  // Split(NumRows, NumColumns).
  HRESULT Split(DispatchCall& call) {
    // A missing count is 1, which leaves that direction undivided. The numbers are not checked
    // here: they go to the model as given, and its refusal is what the client sees.
    LONG rows = 1, columns = 1;
    HRESULT hr = ReadOptional(call, 0, rows);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 1, columns);
    if (FAILED(hr)) return hr;
    std::wstring error;
    if (!document().model->SplitCell(table(), m_row, m_column, static_cast<int>(rows), static_cast<int>(columns),
                                     &error)) {
      return call.Fail(kBadParameter, error.c_str());
    }
    return S_OK;
  }

 private:
  // The cell went in a merge or split after this object was handed out.
  static HRESULT Gone(DispatchCall& call) { return NoSuchMember(call); }
  int m_row;
  int m_column;
};

// ---- Column, Row and their collections

class ColumnObject final : public TablePart {
 public:
  ColumnObject(const SessionPtr& session, const SlotPtr& slot, TablePtr model, int column)
      : TablePart(Table(), UUIDOF(Word::Column), session, slot, std::move(model)), m_column(column) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Column", {
        Live<&ColumnObject::PutWidth>(Word::Column::Width, DISPATCH_PROPERTYPUT, L"Width", 1),
        Live<&ColumnObject::GetShading>(Word::Column::Shading, DISPATCH_PROPERTYGET, L"Shading", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Column " + std::to_wstring(m_column) + L" of " + Label(); }

  HRESULT PutWidth(DispatchCall& call) {
    float points = 0;
    const HRESULT hr = ReadPoints(call, &points);
    if (FAILED(hr)) return hr;
    // The model reports whether the table still has this column, so the number is not compared
    // with a count here.
    return table().SetColumnWidth(m_column, points) ? S_OK : NoSuchMember(call);
  }
  HRESULT GetShading(DispatchCall& call) {
    // The row is 0 because it is not used for a column. The column itself is not checked until a
    // colour is put.
    return ReturnObject(call, new ShadingObject(sessionPtr(), documentPtr(), tablePtr(), ShadingObject::Of::Column,
                                                0, m_column));
  }

 private:
  int m_column;
};

class RowObject final : public TablePart {
 public:
  RowObject(const SessionPtr& session, const SlotPtr& slot, TablePtr model, int row)
      : TablePart(Table(), UUIDOF(Word::Row), session, slot, std::move(model)), m_row(row) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Row", {
        Live<&RowObject::GetShading>(Word::Row::Shading, DISPATCH_PROPERTYGET, L"Shading", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Row " + std::to_wstring(m_row) + L" of " + Label(); }

  HRESULT GetShading(DispatchCall& call) {
    // Here the column is the unused position and is passed as 0.
    return ReturnObject(call, new ShadingObject(sessionPtr(), documentPtr(), tablePtr(), ShadingObject::Of::Row,
                                                m_row, 0));
  }

 private:
  int m_row;
};

// Columns and Rows: Count read afresh, Item by number from 1.
template <bool kColumns>
class LinesObject final : public TablePart {
 public:
  LinesObject(const SessionPtr& session, const SlotPtr& slot, TablePtr model)
      : TablePart(Table(), kColumns ? UUIDOF(Word::Columns) : UUIDOF(Word::Rows), session, slot, std::move(model)) {}
  static const DispatchTable& Table() {
    // Each of the two instantiations has a static table of its own, so the names and DISPIDs of
    // columns and rows do not mix.
    static const DispatchTable table(kColumns ? L"Columns" : L"Rows", {
        Live<&LinesObject::Item>(kColumns ? Word::Columns::Item : Word::Rows::Item,
                                 DISPATCH_METHOD | DISPATCH_PROPERTYGET, L"Item", 1),
        Live<&LinesObject::GetCount>(kColumns ? Word::Columns::Count : Word::Rows::Count, DISPATCH_PROPERTYGET,
                                     L"Count", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return (kColumns ? L"Columns of " : L"Rows of ") + Label(); }

  HRESULT GetCount(DispatchCall& call) { return call.Return(static_cast<long>(Count())); }
  HRESULT Item(DispatchCall& call) {
    size_t index = 0;
    // The count is taken at the moment of the call, so a row or column added since the collection
    // was handed out can be reached. In a table of 2 rows and 3 columns, Columns.Item(3) succeeds
    // and Rows.Item(3) gives DISP_E_BADINDEX.
    const HRESULT hr = ReadIndex(call, 0, Count(), &index);
    if (FAILED(hr)) return hr;
    const int n = static_cast<int>(index);
    // An ordinary if on a template constant: both branches are compiled for both collections, but
    // only the matching one can run.
    if (kColumns) return ReturnObject(call, new ColumnObject(sessionPtr(), documentPtr(), tablePtr(), n));
    return ReturnObject(call, new RowObject(sessionPtr(), documentPtr(), tablePtr(), n));
  }

 private:
  size_t Count() const { return static_cast<size_t>(kColumns ? table().ColumnCount() : table().RowCount()); }
};

// ---- Borders: the table's outside and inside line styles.


class BordersObject final : public TablePart {
 public:
  BordersObject(const SessionPtr& session, const SlotPtr& slot, TablePtr model)
      : TablePart(Table(), UUIDOF(Word::Borders), session, slot, std::move(model)) {}
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Borders", {
        Live<&BordersObject::PutInside>(Word::Borders::InsideLineStyle, DISPATCH_PROPERTYPUT, L"InsideLineStyle", 1),
        Live<&BordersObject::PutOutside>(Word::Borders::OutsideLineStyle, DISPATCH_PROPERTYPUT,
                                         L"OutsideLineStyle", 1),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Borders of " + Label(); }

  // A pointer to the member picks the field, so both properties share one check. The name is
  // qualified because Table alone would mean this class's static function.
  HRESULT PutInside(DispatchCall& call) { return Put(call, &word::Table::insideLineStyle); }
  HRESULT PutOutside(DispatchCall& call) { return Put(call, &word::Table::outsideLineStyle); }

 private:
  // WdLineStyle runs from 0 (none) to 24 (inset), each an OOXML border.
  HRESULT Put(DispatchCall& call, int word::Table::*field) {
    LONG style = 0;
    const HRESULT hr = call.Get(0, style);
    if (FAILED(hr)) return hr;
    // 0 and 24 are both accepted; the table is not touched when the style is refused.
    if (style < Word::wdLineStyleNone || style > 24) return call.Fail(kBadParameter, L"The value is out of range.");
    // The style is stored once for the table and not in its cells, so a later put simply replaces
    // it.
    table().*field = static_cast<int>(style);
    return S_OK;
  }
};

// ---- Table

class TableObject final : public TablePart {
 public:
  TableObject(const SessionPtr& session, const SlotPtr& slot, TablePtr model)
      : TablePart(Table(), UUIDOF(Word::Table), session, slot, std::move(model)) {}
  static const DispatchTable& Table() {
    // Only the gets and Cell are offered here; widths, shading and line styles are reached through
    // the objects they return.
    static const DispatchTable table(L"Table", {
        Live<&TableObject::Cell>(Word::Table::Cell, DISPATCH_METHOD, L"Cell", 2),
        Live<&TableObject::GetColumns>(Word::Table::Columns, DISPATCH_PROPERTYGET, L"Columns", 0),
        Live<&TableObject::GetRows>(Word::Table::Rows, DISPATCH_PROPERTYGET, L"Rows", 0),
        Live<&TableObject::GetBorders>(Word::Table::Borders, DISPATCH_PROPERTYGET, L"Borders", 0),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return Label(); }

  // Cell(Row, Column): a cell the table lacks (out of range, or under a
  // merge) is Word's "The requested member of the collection does not exist."
  HRESULT Cell(DispatchCall& call) {
    LONG row = 0, column = 0;
    HRESULT hr = call.Get(0, row);
    if (SUCCEEDED(hr)) hr = call.Get(1, column);
    if (FAILED(hr)) return hr;
    // There is no range check of its own: the null from CellAt stands for every reason a cell can
    // be lacking. Checking now means that a client learns of a wrong position at this call and not
    // at its first use of the cell.
    if (table().CellAt(static_cast<int>(row), static_cast<int>(column)) == nullptr) return NoSuchMember(call);
    return ReturnObject(call, new CellObject(sessionPtr(), documentPtr(), tablePtr(), static_cast<int>(row),
                                             static_cast<int>(column)));
  }
  HRESULT GetColumns(DispatchCall& call) {
    // The collection gets the table and no count, so one object stays correct while rows and
    // columns change.
    return ReturnObject(call, new LinesObject<true>(sessionPtr(), documentPtr(), tablePtr()));
  }
  HRESULT GetRows(DispatchCall& call) {
    return ReturnObject(call, new LinesObject<false>(sessionPtr(), documentPtr(), tablePtr()));
  }
  HRESULT GetBorders(DispatchCall& call) {
    return ReturnObject(call, new BordersObject(sessionPtr(), documentPtr(), tablePtr()));
  }
};

// ---- Tables of a document

class TablesObject final : public WordObject {
 public:
  using WordObject::WordObject;
  static const DispatchTable& Table() {
    static const DispatchTable table(L"Tables", {
        Live<&TablesObject::Item>(Word::Tables::Item, DISPATCH_METHOD | DISPATCH_PROPERTYGET, L"Item", 1),
        Live<&TablesObject::GetCount>(Word::Tables::Count, DISPATCH_PROPERTYGET, L"Count", 0),
        Live<&TablesObject::Add>(Word::Tables::Add, DISPATCH_METHOD, L"Add", 3, 5),
    });
    return table;
  }
  std::wstring JournalLabel() const override { return L"Tables of " + DocumentLabel(document()); }

  HRESULT GetCount(DispatchCall& call) { return call.Return(static_cast<long>(document().model->Tables().size())); }
  HRESULT Item(DispatchCall& call) {
    // The list is kept in a local variable so that the check and the lookup use the same one.
    // Item(1) takes tables[0]; in a document without tables every number is refused.
    const auto tables = document().model->Tables();
    size_t index = 0;
    const HRESULT hr = ReadIndex(call, 0, tables.size(), &index);
    return FAILED(hr) ? hr : Hand(call, tables[index - 1]);
  }
  // Add(Range, NumRows, NumColumns, DefaultTableBehavior, AutoFitBehavior):
  // the table replaces the range. Word 97's behaviour (0) and Word 2000's
  // (1, 2 as the report writer sends) give the same grid here; the fit
  // is taken but not modelled.
  HRESULT Add(DispatchCall& call) {
    RangeObject* range = nullptr;
    // Rows and columns are required, so their 0 is only a start value that the reads replace. The
    // other two hold real defaults, which pass the check below when the arguments are missing.
    LONG rows = 0, columns = 0, behavior = Word::wdWord9TableBehavior, fit = Word::wdAutoFitFixed;
    HRESULT hr = ReadRange(call, 0, document(), &range);
    if (SUCCEEDED(hr)) hr = call.Get(1, rows);
    if (SUCCEEDED(hr)) hr = call.Get(2, columns);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 3, behavior);
    if (SUCCEEDED(hr)) hr = ReadOptional(call, 4, fit);
    if (FAILED(hr)) return hr;
    // Both values are checked even though the grid does not depend on them, so that a client gets
    // an error for a behavior of 3 or -1. The check comes before the model is called, and a
    // refused call leaves the range's text in place.
    if (behavior < Word::wdWord8TableBehavior || behavior > 2 || fit < Word::wdAutoFitFixed ||
        fit > Word::wdAutoFitWindow) {
      return call.Fail(kBadParameter, L"The value is out of range.");
    }
    std::wstring error;
    const auto table = document().model->AddTable(range->anchor()->start, range->anchor()->end,
                                                  static_cast<int>(rows), static_cast<int>(columns), &error);
    // The numbers of rows and columns are not tested here, so a size the model rejects comes back
    // as no table, with the reason in the text.
    if (table == nullptr) return call.Fail(kBadParameter, error.c_str());
    return Hand(call, table);
  }

 private:
  // A new object is made each time, so two calls of Item(1) give different objects. They share one
  // table, and that is what Merge compares.
  HRESULT Hand(DispatchCall& call, const TablePtr& table) {
    return ReturnObject(call, new TableObject(sessionPtr(), documentPtr(), table));
  }
};

}  // namespace

DispatchObject* NewTables(const SessionPtr& session, const SlotPtr& slot) {
  // The inherited constructor knows neither table nor interface, so both are given here and must
  // be those of Tables.
  return new TablesObject(TablesObject::Table(), UUIDOF(Word::Tables), session, slot);
}

}  // namespace zeqx::word

// The worksheet model: sparse cells kept row by row in column order, so that
// writing a report row after row appends, and formats kept at the level
// they were put on.
#include "servers/excel/Worksheet.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "servers/excel/CellText.h"
#include "servers/excel/Workbook.h"

namespace zeqx::excel {
namespace {

uint64_t FormulaKey(uint32_t row, uint32_t col) { return (uint64_t(row) << 16) | (col - 1); }

auto ColumnLess = [](const Cell& cell, uint32_t col0) { return cell.col < col0; };

}  // namespace

std::string CellName(uint32_t row, uint32_t col, bool absolute) {
  std::string letters;
  for (uint32_t c = col; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return absolute ? "$" + letters + "$" + std::to_string(row) : letters + std::to_string(row);
}

bool ParseCellName(std::string_view name, uint32_t& row, uint32_t& col) {
  size_t i = 0;
  uint64_t c = 0, r = 0;
  if (i < name.size() && name[i] == '$') ++i;
  const size_t letters = i;
  for (; i < name.size() && std::isalpha(static_cast<unsigned char>(name[i])) && c <= kMaxColumns; ++i)
    c = c * 26 + (std::toupper(static_cast<unsigned char>(name[i])) - 'A' + 1);
  if (i == letters) return false;
  if (i < name.size() && name[i] == '$') ++i;
  const size_t digits = i;
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && r <= kMaxRows; ++i)
    r = r * 10 + (name[i] - '0');
  if (i == digits || i != name.size() || r < 1 || r > kMaxRows || c < 1 || c > kMaxColumns) return false;
  row = static_cast<uint32_t>(r);
  col = static_cast<uint32_t>(c);
  return true;
}

const Worksheet::Row* Worksheet::FindRow(uint32_t row) const {
  // A cell is mostly read just after it was written: its row is at hand.
  if (m_lastRow != m_rows.end() && m_lastRow->first == row) return &m_lastRow->second;
  auto r = m_rows.find(row);
  return r == m_rows.end() ? nullptr : &r->second;
}

const Cell* Worksheet::Find(uint32_t row, uint32_t col) const { return Find(FindRow(row), col); }

const Cell* Worksheet::Find(const Row* r, uint32_t col) const {
  if (!r) return nullptr;
  const auto& cells = r->cells;
  auto it = std::lower_bound(cells.begin(), cells.end(), col - 1, ColumnLess);
  return it != cells.end() && it->col == col - 1 ? &*it : nullptr;
}

Cell& Worksheet::At(uint32_t row, uint32_t col) {
  // Calls come row after row: the row of the last call is kept at hand
  // (map iterators stay valid, and rows are never removed).
  if (m_lastRow == m_rows.end() || m_lastRow->first != row) m_lastRow = m_rows.try_emplace(row).first;
  auto& cells = m_lastRow->second.cells;
  const auto col0 = static_cast<uint16_t>(col - 1);
  // Reports are written left to right: the common case appends.
  if (cells.empty() || cells.back().col < col0) {
    cells.emplace_back().col = col0;
    return cells.back();
  }
  auto it = std::lower_bound(cells.begin(), cells.end(), col0, ColumnLess);
  if (it != cells.end() && it->col == col0) return *it;
  Cell cell;
  cell.col = col0;
  return *cells.insert(it, std::move(cell));
}

void Worksheet::SetFormulaText(uint32_t row, uint32_t col, const std::string* formula) {
  Cell& cell = At(row, col);
  if (cell.formula && !formula) m_formulas.erase(FormulaKey(row, col));
  cell.formula = formula != nullptr;
  if (formula) m_formulas[FormulaKey(row, col)] = *formula;
}

void Worksheet::Clear(uint32_t row, uint32_t col) {
  if (!Find(row, col)) return;
  SetFormulaText(row, col, nullptr);
  Cell& cell = At(row, col);
  cell.kind = Kind::Empty;
  cell.number = 0;
  std::string().swap(cell.text);
}

void Worksheet::SetNumber(uint32_t row, uint32_t col, double value) {
  Clear(row, col);
  Cell& cell = At(row, col);
  cell.kind = Kind::Number;
  cell.number = value;
}

void Worksheet::SetText(uint32_t row, uint32_t col, std::string text) {
  if (text.empty()) return Clear(row, col);
  Clear(row, col);
  Cell& cell = At(row, col);
  cell.kind = Kind::Text;
  cell.text = std::move(text);
}

void Worksheet::SetBoolean(uint32_t row, uint32_t col, bool value) {
  Clear(row, col);
  Cell& cell = At(row, col);
  cell.kind = Kind::Boolean;
  cell.number = value ? 1 : 0;
}

void Worksheet::SetFormula(uint32_t row, uint32_t col, std::string formula) {
  Clear(row, col);
  SetFormulaText(row, col, &formula);
}

void Worksheet::SetTyped(uint32_t row, uint32_t col, const std::string& text) {
  const TypedValue typed = ReadTyped(text);
  switch (typed.kind) {
    case TypedValue::Empty: return Clear(row, col);
    case TypedValue::Number: return SetNumber(row, col, typed.number);
    case TypedValue::Boolean: return SetBoolean(row, col, typed.number != 0);
    case TypedValue::Formula: return SetFormula(row, col, text);
    case TypedValue::Text: return SetText(row, col, text);
  }
}

const std::string* Worksheet::Formula(uint32_t row, uint32_t col) const {
  auto it = m_formulas.find(FormulaKey(row, col));
  return it == m_formulas.end() ? nullptr : &it->second;
}

Rect Worksheet::UsedRange() const {
  bool any = false;
  Rect box{kMaxRows, kMaxColumns, 1, 1};
  for (const auto& [r, row] : m_rows)
    for (const Cell& cell : row.cells) {
      if (cell.kind == Kind::Empty && !cell.formula) continue;
      any = true;
      box.r1 = std::min(box.r1, r);
      box.r2 = std::max(box.r2, r);
      box.c1 = std::min(box.c1, cell.Column());
      box.c2 = std::max(box.c2, cell.Column());
    }
  return any ? box : Rect{};
}

uint32_t Worksheet::ColumnStyle(uint32_t col) const {
  auto it = m_columns.find(col);
  return it == m_columns.end() ? 0 : it->second.style;
}

void Worksheet::SetLevelStyle(uint32_t row, uint32_t col, uint32_t style) {
  if (row == 0 && col == 0)
    m_sheetStyle = style;
  else if (col == 0)
    m_rows[row].style = style;
  else if (row == 0)
    m_columns[col].style = style;
  else
    At(row, col).style = style;
}

const Style& Worksheet::Resolved(const Row* row, const Cell* cell, uint32_t col) const {
  return m_book.styles().Resolve(cell ? cell->style : 0, row ? row->style : 0, ColumnStyle(col), m_sheetStyle);
}

const Style& Worksheet::Resolved(uint32_t row, uint32_t col) const {
  const Row* r = FindRow(row);
  return Resolved(r, Find(r, col), col);
}

void Worksheet::VisitStyles(const Rect& rect, const std::function<bool(const Style&)>& visit) const {
  std::set<const Style*> seen;
  auto see = [&](const Style& style) { return !seen.insert(&style).second || visit(style); };
  uint64_t stored = 0;
  for (auto r = m_rows.lower_bound(rect.r1); r != m_rows.end() && r->first <= rect.r2; ++r) {
    const auto& cells = r->second.cells;
    for (auto c = std::lower_bound(cells.begin(), cells.end(), rect.c1 - 1, ColumnLess);
         c != cells.end() && c->Column() <= rect.c2; ++c) {
      ++stored;
      if (!see(Resolved(&r->second, &*c, c->Column()))) return;
    }
  }
  if (stored == rect.Area()) return;
  // Cells that are not stored take their row's, column's or the sheet's
  // format: visit each pairing of the formatted rows and columns in the
  // rectangle, and of the rest.
  // (NULL and 0 stand for the rows and columns without a format of their
  // own, when the rectangle has any.)
  std::vector<const Row*> rows;
  for (auto r = m_rows.lower_bound(rect.r1); r != m_rows.end() && r->first <= rect.r2; ++r)
    if (r->second.style != 0) rows.push_back(&r->second);
  if (rows.size() < rect.Rows()) rows.push_back(nullptr);
  std::vector<uint32_t> cols;
  for (auto c = m_columns.lower_bound(rect.c1); c != m_columns.end() && c->first <= rect.c2; ++c)
    if (c->second.style != 0) cols.push_back(c->first);
  if (cols.size() < rect.Columns()) cols.push_back(0);
  for (const Row* row : rows)
    for (uint32_t col : cols)
      if (!see(m_book.styles().Resolve(0, row ? row->style : 0, col ? ColumnStyle(col) : 0, m_sheetStyle))) return;
}

void Worksheet::ApplyStyle(const Rect& rect, Field f, const Style& value) {
  StyleTable& styles = m_book.styles();
  // The cells of a range mostly share one format: the last change is kept
  // at hand, and the table remembers the others.
  uint32_t lastFrom = UINT32_MAX, lastTo = 0;  // no style has the id UINT32_MAX
  auto restyle = [&](uint32_t& id) {
    if (id != lastFrom) {
      lastFrom = id;
      lastTo = styles.With(id, f, value);
    }
    id = lastTo;
  };
  const bool columns = rect.WholeColumns(), rows = rect.WholeRows();
  if (columns && rows) restyle(m_sheetStyle);
  if (columns)
    for (uint32_t c = rect.c1; c <= rect.c2 && !rows; ++c) restyle(m_columns[c].style);
  if (rows)
    for (uint32_t r = rect.r1; r <= rect.r2 && !columns; ++r) restyle(m_rows[r].style);
  if (columns || rows) {
    // The level's format also replaces what cells (and, for the sheet, the
    // rows and columns) set there before, as in Excel.
    for (auto r = m_rows.lower_bound(rect.r1); r != m_rows.end() && r->first <= rect.r2; ++r) {
      if (columns && rows && r->second.style != 0) restyle(r->second.style);
      for (Cell& cell : r->second.cells)
        if (rect.Contains(r->first, cell.Column()) && cell.style != 0) restyle(cell.style);
    }
    if (columns && rows)
      for (auto& [c, column] : m_columns)
        if (column.style != 0) restyle(column.style);
    return;
  }
  // Each cell of the range gets the format of its own: a range that would
  // create more cells than a sheet's memory should hold is refused.
  if (rect.Area() > kMaxFormattedCells)
    throw ModelError("A format can be put on at most 4,194,304 cells at once, or on whole rows, columns or the sheet");
  for (uint32_t r = rect.r1; r <= rect.r2; ++r)
    for (uint32_t c = rect.c1; c <= rect.c2; ++c) restyle(At(r, c).style);
}

template <class F>
void Worksheet::EachMergeNear(const Rect& rect, F&& f) const {
  const uint32_t first = rect.r1 > m_tallestMerge ? rect.r1 - m_tallestMerge + 1 : 1;
  for (auto it = m_merges.lower_bound({first, 0}); it != m_merges.end() && it->first.first <= rect.r2; ++it)
    if (it->second.Intersects(rect)) f(it->second);
}

std::vector<Rect> Worksheet::Merges() const {
  std::vector<Rect> out;
  for (const auto& [corner, rect] : m_merges) out.push_back(rect);
  return out;
}

const Rect* Worksheet::MergeAt(uint32_t row, uint32_t col) const {
  const Rect* found = nullptr;
  EachMergeNear(Rect{row, col, row, col}, [&](const Rect& m) { found = &m; });
  return found;
}

void Worksheet::UnMerge(const Rect& rect) {
  std::vector<std::pair<uint32_t, uint32_t>> gone;
  EachMergeNear(rect, [&](const Rect& m) { gone.emplace_back(m.r1, m.c1); });
  for (const auto& corner : gone) m_merges.erase(corner);
}

void Worksheet::Merge(const Rect& rect) {
  UnMerge(rect);
  if (rect.Area() < 2) return;
  // Clearing keeps every cell in place, so the row can be walked as it is.
  for (auto r = m_rows.lower_bound(rect.r1); r != m_rows.end() && r->first <= rect.r2; ++r)
    for (size_t i = 0; i < r->second.cells.size(); ++i) {
      const uint32_t col = r->second.cells[i].Column();
      if (rect.Contains(r->first, col) && !(r->first == rect.r1 && col == rect.c1)) Clear(r->first, col);
    }
  m_merges.emplace(std::make_pair(rect.r1, rect.c1), rect);
  m_tallestMerge = std::max(m_tallestMerge, uint32_t(rect.Rows()));
}

double Worksheet::ColumnWidth(uint32_t col) const {
  auto it = m_columns.find(col);
  return it == m_columns.end() || it->second.width < 0 ? kDefaultColumnWidth : it->second.width;
}

void Worksheet::SetColumnWidth(uint32_t col, double width) { m_columns[col].width = width; }

double Worksheet::RowHeight(uint32_t row) const {
  auto it = m_rows.find(row);
  return it == m_rows.end() || it->second.height < 0 ? kDefaultRowHeight : it->second.height;
}

void Worksheet::SetRowHeight(uint32_t row, double height) { m_rows[row].height = height; }

void Worksheet::CopyTo(const Rect& source, Worksheet& target, uint32_t row, uint32_t col) const {
  struct Item {
    uint32_t dr, dc;
    Cell cell;
    std::string formula;
    Style style;
  };
  // Read everything first: source and target may overlap.
  std::vector<Item> items;
  for (uint32_t r = source.r1; r <= source.r2; ++r)
    for (uint32_t c = source.c1; c <= source.c2; ++c) {
      const uint64_t dr = uint64_t(row) + (r - source.r1), dc = uint64_t(col) + (c - source.c1);
      if (dr > kMaxRows || dc > kMaxColumns) continue;
      const Cell* cell = Find(r, c);
      Item item{uint32_t(dr), uint32_t(dc), cell ? *cell : Cell(), {}, Resolved(r, c)};
      if (const std::string* f = Formula(r, c)) item.formula = *f;
      items.push_back(std::move(item));
    }
  StyleTable& styles = target.m_book.styles();
  for (Item& item : items) {
    target.Clear(item.dr, item.dc);
    Cell& cell = target.At(item.dr, item.dc);
    const auto col0 = cell.col;
    item.style.set = (1u << static_cast<int>(Field::Count)) - 1;  // the copy carries the whole format
    item.cell.style = styles.Intern(item.style);
    item.cell.col = col0;
    const bool hasFormula = item.cell.formula;
    item.cell.formula = false;
    cell = std::move(item.cell);
    if (hasFormula) target.SetFormulaText(item.dr, item.dc, &item.formula);
  }
}

}  // namespace zeqx::excel

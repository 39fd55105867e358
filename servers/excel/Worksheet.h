// One worksheet of the model: sparse cells by row, the formats of cells,
// rows, columns and the whole sheet, merges, column widths, row heights and
// the page setup. Rows and columns count from 1.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "servers/excel/Style.h"

namespace zeqx::excel {

constexpr uint32_t kMaxRows = 1048576;
constexpr uint32_t kMaxColumns = 16384;
constexpr uint64_t kMaxFormattedCells = uint64_t(1) << 22;  // one format put, cell by cell
constexpr double kDefaultColumnWidth = 8.43;
constexpr double kDefaultRowHeight = 15;

// A rectangle of cells, corners included; r1 <= r2 and c1 <= c2.
struct Rect {
  uint32_t r1 = 1, c1 = 1, r2 = 1, c2 = 1;
  uint64_t Rows() const { return uint64_t(r2) - r1 + 1; }
  uint64_t Columns() const { return uint64_t(c2) - c1 + 1; }
  uint64_t Area() const { return Rows() * Columns(); }
  bool Contains(uint32_t r, uint32_t c) const { return r >= r1 && r <= r2 && c >= c1 && c <= c2; }
  bool Intersects(const Rect& o) const { return r1 <= o.r2 && o.r1 <= r2 && c1 <= o.c2 && o.c1 <= c2; }
  bool WholeColumns() const { return r1 == 1 && r2 == kMaxRows; }
  bool WholeRows() const { return c1 == 1 && c2 == kMaxColumns; }
  bool operator==(const Rect& o) const { return r1 == o.r1 && c1 == o.c1 && r2 == o.r2 && c2 == o.c2; }
};

// "B4" from row 4, column 2 (absolute: "$B$4"); and back, false for a
// text that is not a cell inside the sheet.
std::string CellName(uint32_t row, uint32_t col, bool absolute = false);
bool ParseCellName(std::string_view name, uint32_t& row, uint32_t& col);

enum class Kind : uint8_t { Empty, Number, Text, Boolean };

// A stored cell. Kind Empty with a style is a formatted blank. A formula is
// kept beside the cell (formulas are rare); its value is the cached one.
struct Cell {
  uint32_t style = 0;
  uint16_t col = 0;  // 0-based, so that 16,384 columns fit
  Kind kind = Kind::Empty;
  bool formula = false;
  double number = 0;  // Number, and Boolean as 0 or 1
  std::string text;   // Text, UTF-8
  uint32_t Column() const { return uint32_t(col) + 1; }
};

struct PageSetup {
  int zoom = 100;
  int paperSize = 9;    // xlPaperA4
  int orientation = 1;  // xlPortrait; 2 is xlLandscape
  bool centerHorizontally = false;
  bool centerVertically = false;
};

class Workbook;

class Worksheet {
 public:
  struct Row {
    std::vector<Cell> cells;  // ordered by column
    uint32_t style = 0;
    double height = -1;  // -1: the default height
  };
  struct Column {
    uint32_t style = 0;
    double width = -1;  // -1: the default width
  };

  Worksheet(Workbook& book, std::string name) : m_book(book), m_name(std::move(name)), m_lastRow(m_rows.end()) {}
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;

  Workbook& book() const { return m_book; }
  const std::string& name() const { return m_name; }
  void SetNameUnchecked(std::string name) { m_name = std::move(name); }

  const Cell* Find(uint32_t row, uint32_t col) const;
  // The cell, created empty when absent.
  Cell& At(uint32_t row, uint32_t col);
  void Clear(uint32_t row, uint32_t col);  // value and formula; the format stays

  void SetNumber(uint32_t row, uint32_t col, double value);
  void SetText(uint32_t row, uint32_t col, std::string text);
  void SetBoolean(uint32_t row, uint32_t col, bool value);
  // Kept as text, written to files as a formula; its value stays empty.
  void SetFormula(uint32_t row, uint32_t col, std::string formula);
  // Typed input in the C locale: a number, TRUE/FALSE, "=..." a formula,
  // the empty text clears, anything else is text.
  void SetTyped(uint32_t row, uint32_t col, const std::string& text);
  const std::string* Formula(uint32_t row, uint32_t col) const;

  // Bounding box of the cells that hold a value; A1 when there are none.
  Rect UsedRange() const;

  // The format of a cell as Excel's rule makes it.
  const Style& Resolved(uint32_t row, uint32_t col) const;
  const Style& Resolved(const Row* row, const Cell* cell, uint32_t col) const;
  // Calls visit with the resolved style of every cell of r that differs
  // from those already visited (at least one call); stops when it returns false.
  void VisitStyles(const Rect& r, const std::function<bool(const Style&)>& visit) const;
  // Sets field f of every cell of r from value. Whole columns, whole rows
  // and the whole sheet keep it at that level and create no cells; any
  // other range of more than kMaxFormattedCells throws ModelError.
  void ApplyStyle(const Rect& r, Field f, const Style& value);

  // The merged areas, by their top-left cell.
  std::vector<Rect> Merges() const;
  // The merged area that holds the cell, or NULL.
  const Rect* MergeAt(uint32_t row, uint32_t col) const;
  // Merging replaces the merges that overlap r and keeps only the value of
  // the top-left cell, as Excel does without asking.
  void Merge(const Rect& r);
  void UnMerge(const Rect& r);

  double ColumnWidth(uint32_t col) const;
  void SetColumnWidth(uint32_t col, double width);
  double RowHeight(uint32_t row) const;
  void SetRowHeight(uint32_t row, double height);

  // Copies values, formulas and formats of source so that its top-left
  // lands on (row, col); what falls outside the sheet is dropped.
  void CopyTo(const Rect& source, Worksheet& target, uint32_t row, uint32_t col) const;

  PageSetup& pageSetup() { return m_page; }
  const PageSetup& pageSetup() const { return m_page; }
  const std::map<uint32_t, Row>& Rows() const { return m_rows; }
  const std::map<uint32_t, Column>& Columns() const { return m_columns; }
  uint32_t SheetStyle() const { return m_sheetStyle; }
  uint32_t ColumnStyle(uint32_t col) const;
  void SetLevelStyle(uint32_t row, uint32_t col, uint32_t style);  // 0 for the sheet's own level

 private:
  const Row* FindRow(uint32_t row) const;
  const Cell* Find(const Row* row, uint32_t col) const;
  template <class F>
  void EachMergeNear(const Rect& r, F&& f) const;
  void SetFormulaText(uint32_t row, uint32_t col, const std::string* formula);

  Workbook& m_book;
  std::string m_name;
  std::map<uint32_t, Row> m_rows;
  std::map<uint32_t, Row>::iterator m_lastRow;  // the row At used last
  std::map<uint32_t, Column> m_columns;
  std::unordered_map<uint64_t, std::string> m_formulas;  // key: row << 16 | col - 1
  uint32_t m_sheetStyle = 0;
  // Merges by (row, column) of their top-left cell; with the tallest one's
  // height, the merges near a cell are found without visiting them all.
  std::map<std::pair<uint32_t, uint32_t>, Rect> m_merges;
  uint32_t m_tallestMerge = 0;
  PageSetup m_page;
};

}  // namespace zeqx::excel

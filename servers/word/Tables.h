// Tables of the document model: a grid of columns, rows of cells whose
// content is a story of its own, cells merged across (gridSpan) and down
// (vMerge), widths, shading, borders and vertical alignment.
//
// Cell(row, column) numbers as Word does, from 1: the column is the n-th
// cell of the row, a cell merged across counting once. A cell that
// continues a merge down is not a cell of its own: looking it up fails as
// in Word ("The requested member of the collection does not exist.").
#pragma once

#include <string>
#include <vector>

#include "servers/word/Story.h"

namespace zeqx::word {

enum class VMerge { None, Restart, Continue };

struct Cell {
  Blocks content = NewStory();  // at least one paragraph; its last mark is the cell mark
  int gridSpan = 1;             // grid columns covered
  VMerge vMerge = VMerge::None;
  float width = 0;              // points; 0: from the grid
  int verticalAlignment = 0;    // wdCellVerticalAlignment: 0 top, 1 centre, 3 bottom
  std::string shadingRgb;       // "RRGGBB" background, empty for none
  std::string keptXml;          // tcPr children the model does not hold
};

struct Row {
  std::vector<Cell> cells;
  std::string keptXml;          // trPr and tblPrEx kept from the file
};

// Word's line styles (wdLineStyle) as the file names them: 0 none, 1
// single, 2 dot, 3 dash small gap, 4 dash large gap, 5 dash dot, 6 dash
// dot dot, 7 double, 8 triple, ... The numbers are kept as given.
std::string LineStyleToBorder(int lineStyle);  // "nil", "single", "dotted", ...; "single" for an unknown style
int BorderToLineStyle(const std::string& border);

struct Table {
  std::vector<float> gridWidths;  // points, one per grid column
  std::vector<Row> rows;
  int outsideLineStyle = 1;       // wdLineStyleSingle, as Word's Table Grid
  int insideLineStyle = 1;
  std::wstring styleId = L"TableGrid";
  std::string keptXml;            // tblPr children the model does not hold
  // The borders of a table read from a file (the children of its
  // w:tblBorders, with their widths and colours; none when the table
  // takes its borders from its style), written back while both line
  // styles are still the ones read.
  struct KeptBorders {
    bool fromFile = false;
    std::string xml;
    int outside = 0, inside = 0;
  } keptBorders;

  // A rows x columns table over a text width in points, columns equal.
  static Table Make(int rows, int columns, float textWidth);

  // The cell at Word's (row, column), from 1; NULL for a cell the table
  // does not have (out of range, or continuing a merge down).
  Cell* CellAt(int row, int column);
  const Cell* CellAt(int row, int column) const;
  int GridColumnOf(int row, int column) const;  // 0-based grid column of a cell

  // Merges the rectangle spanned by two cells into the first one, the
  // others' text appended as paragraphs: cells of one row across, cells
  // of one grid column down. False with Word's description for two cells
  // that do not span a rectangle of whole cells.
  bool Merge(int row1, int column1, int row2, int column2, std::wstring* error);
  // Splits a cell into rows x columns: a cell merged across gives its grid
  // columns back (more columns widen the grid), a cell merged down gives
  // its rows back; otherwise new rows are added below, the row's other
  // cells merged down over them. False with a description when the split
  // cannot be made: counts below 1 or above 63 columns, or more columns
  // than the cell spans where another row's cells are merged across them.
  bool Split(int row, int column, int rows, int columns, std::wstring* error);

  // Grid column width and every cell of it; the column's shading; a row's
  // shading. False for an index out of range.
  bool SetColumnWidth(int column, float width);
  bool SetColumnShading(int column, const std::string& rgb);
  bool SetRowShading(int row, const std::string& rgb);
  int ColumnCount() const { return static_cast<int>(gridWidths.size()); }
  int RowCount() const { return static_cast<int>(rows.size()); }
};

}  // namespace zeqx::word

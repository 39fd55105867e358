// Table structure: cell lookup by Word's numbering, merges and splits,
// widths, shading and Word's border line styles.
#include "servers/word/Tables.h"

#include <algorithm>

namespace zeqx::word {

namespace {
// wdLineStyle 0..24 as OOXML border values.
const char* const kBorders[] = {"nil",
                                "single",
                                "dotted",
                                "dashSmallGap",
                                "dashed",
                                "dotDash",
                                "dotDotDash",
                                "double",
                                "triple",
                                "thinThickSmallGap",
                                "thickThinSmallGap",
                                "thinThickThinSmallGap",
                                "thinThickMediumGap",
                                "thickThinMediumGap",
                                "thinThickThinMediumGap",
                                "thinThickLargeGap",
                                "thickThinLargeGap",
                                "thinThickThinLargeGap",
                                "wave",
                                "doubleWave",
                                "dashDotStroked",
                                "threeDEmboss",
                                "threeDEngrave",
                                "outset",
                                "inset"};
// Taken from the array, so the range checks follow its size. The index is the line style number,
// so the order of the entries matters.
constexpr int kBorderCount = sizeof kBorders / sizeof kBorders[0];

const wchar_t kNoCell[] = L"The requested member of the collection does not exist.";

// A lone paragraph with a run is not empty, even if the run holds just a picture or kept XML, so
// such content survives a merge.
bool IsEmpty(const Blocks& content) {
  return content.size() == 1 && std::holds_alternative<Paragraph>(content[0]) &&
         std::get<Paragraph>(content[0]).runs.empty();
}

// Word joins merged cells' texts as paragraphs, leaving out empty cells.
void AppendContent(Cell& to, Cell& from) {
  if (IsEmpty(from.content)) return;
  // An empty target is replaced whole, as appending would leave its blank paragraph in front of
  // the text.
  if (IsEmpty(to.content))
    to.content = std::move(from.content);
  else
    to.content.insert(to.content.end(), std::make_move_iterator(from.content.begin()),
                      std::make_move_iterator(from.content.end()));
  // The moved-from blocks are not fit for use, and a story must end in a paragraph, so the source
  // cell gets a new one.
  from.content = NewStory();
}

// The cells of a row that cover grid columns [first, last] exactly, as
// indexes [*begin, *end); false when the row's cells do not start at first
// and end at last.
bool CellsCovering(const Row& row, int first, int last, size_t* begin, size_t* end) {
  // Columns are grid columns counted from 0. With spans 1, 2, 1 the columns 1..2 give the one cell
  // at index 1, while 2..3 fail because no cell starts at 2. *begin stays at the cell count until
  // a start is found, which makes the final comparison fail.
  int g = 0;
  *begin = *end = row.cells.size();
  for (size_t i = 0; i < row.cells.size(); ++i) {
    if (g == first) *begin = i;
    g += row.cells[i].gridSpan;
    if (g - 1 == last) {
      *end = i + 1;
      return *begin < *end;
    }
  }
  return false;
}

int GridStart(const Row& row, size_t index) {
  int g = 0;
  // Cells differ in span, so a cell's grid column is the sum of the spans before it, counted from
  // 0.
  for (size_t i = 0; i < index; ++i) g += row.cells[i].gridSpan;
  return g;
}
}  // namespace

std::string LineStyleToBorder(int lineStyle) {
  // Numbers outside the table become a single line.
  return lineStyle >= 0 && lineStyle < kBorderCount ? kBorders[lineStyle] : "single";
}

int BorderToLineStyle(const std::string& border) {
  // "none" and "nil" both read as 0, but LineStyleToBorder writes 0 as "nil". Unknown borders read
  // as 1, a single line.
  if (border == "none") return 0;
  for (int i = 0; i < kBorderCount; ++i)
    if (border == kBorders[i]) return i;
  return 1;
}

Table Table::Make(int rows, int columns, float textWidth) {
  Table t;
  // The text width is shared equally, and only the grid receives it; the cells' own widths are not
  // set here.
  t.gridWidths.assign(columns, textWidth / columns);
  t.rows.resize(rows);
  for (Row& row : t.rows) row.cells.resize(columns);
  return t;
}

Cell* Table::CellAt(int row, int column) {
  // The cast removes just the const added for the call, since this table itself is not const.
  return const_cast<Cell*>(static_cast<const Table*>(this)->CellAt(row, column));
}

// Row and column count from 1, and the column counts the row's cells, not grid columns. A cell
// continued from above keeps its number but answers null, so it cannot be addressed.
const Cell* Table::CellAt(int row, int column) const {
  if (row < 1 || row > RowCount()) return nullptr;
  const Row& r = rows[row - 1];
  if (column < 1 || column > static_cast<int>(r.cells.size())) return nullptr;
  const Cell& c = r.cells[column - 1];
  return c.vMerge == VMerge::Continue ? nullptr : &c;
}

// Nothing is checked here, so callers must have found the cell with CellAt first. The result
// counts from 0.
int Table::GridColumnOf(int row, int column) const { return GridStart(rows[row - 1], column - 1); }

bool Table::Merge(int row1, int column1, int row2, int column2, std::wstring* error) {
  if (!CellAt(row1, column1) || !CellAt(row2, column2)) {
    if (error) *error = kNoCell;
    return false;
  }
  // The two corners may come in any order.
  const int top = std::min(row1, row2), bottom = std::max(row1, row2);
  const int a1 = GridColumnOf(row1, column1), a2 = GridColumnOf(row2, column2);
  const int first = std::min(a1, a2);
  // The last grid column is inclusive. Cells of span 1 at grid columns 2 and 1 give first 1 and
  // last max(3, 2) - 1 = 2.
  const int last = std::max(a1 + CellAt(row1, column1)->gridSpan, a2 + CellAt(row2, column2)->gridSpan) - 1;
  std::vector<std::pair<size_t, size_t>> spans;
  for (int r = top; r <= bottom; ++r) {
    size_t b, e;
    // All rows are tested before one is changed, so a refused merge leaves the table untouched.
    if (!CellsCovering(rows[r - 1], first, last, &b, &e)) {
      if (error) *error = L"The cells cannot be merged: they do not span a rectangle of whole cells.";
      return false;
    }
    spans.emplace_back(b, e);
  }
  for (int r = top; r <= bottom; ++r) {
    Row& row = rows[r - 1];
    const auto [b, e] = spans[r - top];
    Cell& keep = row.cells[b];
    // First each row is joined sideways. Adding up the spans keeps the row's total, so the cells
    // to the right stay on their grid columns.
    for (size_t i = b + 1; i < e; ++i) {
      AppendContent(keep, row.cells[i]);
      keep.gridSpan += row.cells[i].gridSpan;
      keep.width += row.cells[i].width;
    }
    // Only cells behind b go, so the indexes kept in spans still point at the joined cells in the
    // step below.
    row.cells.erase(row.cells.begin() + b + 1, row.cells.begin() + e);
  }
  // Then the joined cells are tied together downwards. The lower ones stay in their rows as
  // continued cells, and their content moves to the top cell.
  if (bottom > top) {
    Cell& keep = rows[top - 1].cells[spans[0].first];
    keep.vMerge = VMerge::Restart;
    for (int r = top + 1; r <= bottom; ++r) {
      Cell& below = rows[r - 1].cells[spans[r - top].first];
      AppendContent(keep, below);
      below.vMerge = VMerge::Continue;
    }
  }
  return true;
}

bool Table::Split(int row, int column, int numRows, int numColumns, std::wstring* error) {
  if (!CellAt(row, column)) {
    if (error) *error = kNoCell;
    return false;
  }
  if (numRows < 1 || numColumns < 1 || numColumns > 63) {
    if (error) *error = L"The number of rows or columns to split into is out of range.";
    return false;
  }
  Row& r = rows[row - 1];
  const int g = GridColumnOf(row, column);
  const int span = r.cells[column - 1].gridSpan;

  // A cell merged down gives its rows back first when that is what is asked.
  int mergedRows = 1;
  if (r.cells[column - 1].vMerge == VMerge::Restart) {
    // Counts the rows below that continue this cell, ending at the first one without a single
    // continued cell over exactly the same grid columns.
    while (row + mergedRows <= RowCount()) {
      size_t b, e;
      const Row& below = rows[row + mergedRows - 1];
      if (!CellsCovering(below, g, g + span - 1, &b, &e) || e != b + 1 || below.cells[b].vMerge != VMerge::Continue)
        break;
      ++mergedRows;
    }
  }

  if (numColumns > span) {
    // Widen the grid: every other row must have one cell over these columns.
    for (int i = 1; i <= RowCount(); ++i) {
      size_t b, e;
      // Tested for all other rows before the grid is widened, so a refusal changes nothing.
      if (i != row && !CellsCovering(rows[i - 1], g, g + span - 1, &b, &e)) {
        if (error) *error = L"The cell cannot be split into more columns across the merged cells of other rows.";
        return false;
      }
    }
    // The new columns share the old width. One column of 60 split in three becomes three of 20,
    // and the table keeps its width.
    float total = 0;
    for (int i = g; i < g + span; ++i) total += gridWidths[i];
    gridWidths.erase(gridWidths.begin() + g, gridWidths.begin() + g + span);
    gridWidths.insert(gridWidths.begin() + g, numColumns, total / numColumns);
    for (int i = 1; i <= RowCount(); ++i) {
      if (i == row) continue;
      size_t b, e;
      CellsCovering(rows[i - 1], g, g + span - 1, &b, &e);
      // Other rows grow by the added columns to stay as wide as the grid. Where several cells
      // cover the place, the first one takes the whole growth.
      rows[i - 1].cells[b].gridSpan += numColumns - span;
    }
  }
  // The cell becomes numColumns cells over its grid columns; the first
  // keeps the content.
  auto splitAcross = [&](Row& target, size_t index, bool keepContent) {
    // A copy, because the original cell is erased before its parts are inserted.
    Cell model = target.cells[index];
    const int cellSpan = std::max(span, numColumns);
    std::vector<Cell> parts(numColumns);
    for (int i = 0; i < numColumns; ++i) {
      // The first parts take the remainder: a span of 5 split in three gives 2, 2 and 1. When the
      // grid was widened, each part gets 1.
      parts[i].gridSpan = cellSpan / numColumns + (i < cellSpan % numColumns ? 1 : 0);
      parts[i].verticalAlignment = model.verticalAlignment;
      parts[i].shadingRgb = model.shadingRgb;
      parts[i].width = model.width / numColumns;
    }
    if (keepContent) parts[0].content = std::move(model.content);
    parts[0].keptXml = std::move(model.keptXml);
    target.cells.erase(target.cells.begin() + index);
    target.cells.insert(target.cells.begin() + index, parts.begin(), parts.end());
  };
  if (numColumns > 1 || span > 1) splitAcross(r, column - 1, true);

  // Asking for as many rows as the cell was merged over undoes the merge, with no rows inserted.
  if (mergedRows > 1 && numRows == mergedRows) {
    for (int i = 0; i < mergedRows; ++i) {
      Row& each = rows[row - 1 + i];
      // The top row is already split, so its parts start at column - 1. A lower row still has one
      // cell, at an index that may differ, and it is found by its grid columns.
      const size_t index = i == 0 ? column - 1 : [&] {
        size_t b, e;
        // The lower cells were widened with the grid, so the range searched is the larger of the
        // old span and the new column count.
        CellsCovering(each, g, g + std::max(span, numColumns) - 1, &b, &e);
        return b;
      }();
      for (int k = 0; k < (i == 0 ? numColumns : 1); ++k) each.cells[index + k].vMerge = VMerge::None;
      if (i > 0 && (numColumns > 1 || span > 1)) splitAcross(each, index, false);
    }
    return true;
  }
  if (numRows > 1) {
    // New rows below: the split cell's columns as new cells, every other
    // cell of the row continued down.
    Row model;
    model.keptXml = r.keptXml;
    for (size_t i = 0; i < r.cells.size(); ++i) {
      Cell c;
      c.gridSpan = r.cells[i].gridSpan;
      c.width = r.cells[i].width;
      const bool split = i >= static_cast<size_t>(column - 1) && i < static_cast<size_t>(column - 1 + numColumns);
      if (!split) {
        // A neighbour that was not merged begins a merge here, so that it reaches down beside the
        // new rows. One already in a merge keeps its state, and the new cell continues it.
        if (r.cells[i].vMerge == VMerge::None) r.cells[i].vMerge = VMerge::Restart;
        c.vMerge = VMerge::Continue;
      }
      model.cells.push_back(std::move(c));
    }
    // Counted from 0, index row is the place just below the split row. Asking for 3 rows inserts
    // 2. This comes last, because inserting may move the rows and leave r dangling.
    rows.insert(rows.begin() + row, numRows - 1, model);
  }
  return true;
}

bool Table::SetColumnWidth(int column, float width) {
  if (column < 1 || column > ColumnCount()) return false;
  gridWidths[column - 1] = width;
  for (Row& row : rows) {
    int g = 0;
    for (Cell& cell : row.cells) {
      // The column is a grid column. A cell that spans more than this one keeps its width.
      if (g == column - 1 && cell.gridSpan == 1) cell.width = width;
      g += cell.gridSpan;
    }
  }
  return true;
}

bool Table::SetColumnShading(int column, const std::string& rgb) {
  if (column < 1 || column > ColumnCount()) return false;
  for (Row& row : rows) {
    int g = 0;
    for (Cell& cell : row.cells) {
      // Unlike the width, shading reaches every cell that covers the column. A cell starting at g
      // = 1 with span 2 is shaded for columns 2 and 3.
      if (g <= column - 1 && column - 1 < g + cell.gridSpan) cell.shadingRgb = rgb;
      g += cell.gridSpan;
    }
  }
  return true;
}

bool Table::SetRowShading(int row, const std::string& rgb) {
  if (row < 1 || row > RowCount()) return false;
  // Goes over the row's cells directly and not through CellAt, so cells continued from above are
  // shaded too.
  for (Cell& cell : rows[row - 1].cells) cell.shadingRgb = rgb;
  return true;
}

}  // namespace zeqx::word

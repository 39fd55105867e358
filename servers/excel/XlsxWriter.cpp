// Writing a workbook as an xlsx package with libxlsxwriter: one format per
// distinct resolved style, column and row formats at their own level (so
// a formatted column stays one entry, not a million cells), merges, sizes
// and the page setup.
#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/base/SafeSave.h"
#include "servers/excel/WorkbookFiles.h"
#include "servers/excel/XlsxNames.h"
#include "servers/excel/Xstring.h"

namespace zeqx::excel {
namespace {

class Writer {
 public:
  Writer(const Workbook& book, lxw_workbook* wb) : m_book(book), m_wb(wb) {}

  bool Write() {
    for (size_t i = 0; i < m_book.SheetCount(); ++i) {
      const Worksheet& sheet = m_book.Sheet(i);
      lxw_worksheet* ws = workbook_add_worksheet(m_wb, sheet.name().c_str());
      if (!ws) return false;
      WriteSheet(sheet, ws);
      if (&sheet == &m_book.ActiveSheet()) worksheet_activate(ws);
    }
    return true;
  }

 private:
  // NULL for the default format, which needs none.
  lxw_format* Format(const Style& style) {
    auto it = m_formats.find(&style);
    if (it != m_formats.end()) return it->second;
    static const Style kDefault;
    if (style.SameFormat(kDefault)) return m_formats.emplace(&style, nullptr).first->second;
    lxw_format* f = workbook_add_format(m_wb);
    if (style.fontName != kDefault.fontName) format_set_font_name(f, style.fontName.c_str());
    if (style.fontSize != kDefault.fontSize) format_set_font_size(f, style.fontSize);
    if (style.fontColor != 0) format_set_font_color(f, BgrToRgb(style.fontColor));
    if (style.bold) format_set_bold(f);
    const int pattern = IndexOfConstant(kPatterns, style.pattern);
    if (pattern > 0) {
      format_set_pattern(f, static_cast<uint8_t>(pattern));
      // A solid fill shows its foreground: Excel's Color. Other patterns
      // draw PatternColor over Color.
      if (pattern == LXW_PATTERN_SOLID) {
        format_set_fg_color(f, BgrToRgb(style.fillColor));
      } else {
        format_set_bg_color(f, BgrToRgb(style.fillColor));
        format_set_fg_color(f, BgrToRgb(style.patternColor));
      }
    }
    using SetStyle = void (*)(lxw_format*, uint8_t);
    using SetColor = void (*)(lxw_format*, lxw_color_t);
    static const struct {
      SetStyle style;
      SetColor color;
    } kSides[] = {{format_set_left, format_set_left_color},
                  {format_set_top, format_set_top_color},
                  {format_set_bottom, format_set_bottom_color},
                  {format_set_right, format_set_right_color}};
    for (int side = 0; side < 4; ++side) {
      const Border& b = style.borders[side];
      const int line = IndexOfConstant(kLineStyles, b.lineStyle);
      if (line <= 0) continue;
      kSides[side].style(f, static_cast<uint8_t>(line));
      if (b.color != 0) kSides[side].color(f, BgrToRgb(b.color));
    }
    const int h = IndexOfConstant(kHAligns, style.hAlign);
    if (h > 0) format_set_align(f, static_cast<uint8_t>(h));
    const int v = IndexOfConstant(kVAligns, style.vAlign);
    if (v >= 0 && style.vAlign != kDefault.vAlign) format_set_align(f, static_cast<uint8_t>(LXW_ALIGN_VERTICAL_TOP + v));
    if (style.wrap) format_set_text_wrap(f);
    if (style.orientation == Excel::xlVertical)
      format_set_rotation(f, 270);
    else if (style.orientation != Excel::xlHorizontal && style.orientation != 0)
      format_set_rotation(f, static_cast<int16_t>(style.orientation));
    if (style.numberFormat != kDefault.numberFormat) format_set_num_format(f, style.numberFormat.c_str());
    m_formats.emplace(&style, f);
    return f;
  }

  void WriteSheet(const Worksheet& sheet, lxw_worksheet* ws) {
    StyleTable& styles = m_book.styles();
    // Columns: each column with a width or format of its own, and the
    // sheet's format for the runs between them.
    const uint32_t sheetStyle = sheet.SheetStyle();
    uint32_t next = 1;
    auto sheetRun = [&](uint32_t last) {
      if (sheetStyle != 0 && next <= last)
        worksheet_set_column(ws, static_cast<lxw_col_t>(next - 1), static_cast<lxw_col_t>(last - 1),
                             LXW_DEF_COL_WIDTH, Format(styles.Resolve(0, 0, 0, sheetStyle)));
    };
    for (const auto& [c, column] : sheet.Columns()) {
      sheetRun(c - 1);
      worksheet_set_column(ws, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1),
                           column.width < 0 ? LXW_DEF_COL_WIDTH : column.width,
                           Format(styles.Resolve(0, 0, column.style, sheetStyle)));
      next = c + 1;
    }
    sheetRun(kMaxColumns);
    for (const auto& [r, row] : sheet.Rows()) {
      if (row.style != 0 || row.height >= 0)
        worksheet_set_row(ws, r - 1, row.height < 0 ? LXW_DEF_ROW_HEIGHT : row.height,
                          row.style ? Format(styles.Resolve(0, row.style, 0, sheetStyle)) : nullptr);
    }
    const std::vector<Rect> merges = sheet.Merges();
    for (const Rect& m : merges)
      worksheet_merge_range(ws, m.r1 - 1, static_cast<lxw_col_t>(m.c1 - 1), m.r2 - 1, static_cast<lxw_col_t>(m.c2 - 1),
                            "", Format(sheet.Resolved(m.r1, m.c1)));
    // A merge has written its top-left cell as a blank in that cell's own
    // format: an empty corner is not written again. Merges and cells both
    // come in row and column order, so the next corner is followed along.
    auto corner = merges.begin();
    for (const auto& [r, row] : sheet.Rows())
      for (const Cell& cell : row.cells) {
        while (corner != merges.end() && (corner->r1 < r || (corner->r1 == r && corner->c1 < cell.Column()))) ++corner;
        const bool atCorner = corner != merges.end() && corner->r1 == r && corner->c1 == cell.Column();
        if (atCorner && cell.kind == Kind::Empty && !cell.formula) continue;
        WriteCell(sheet, ws, r, row, cell);
      }
    const PageSetup& page = sheet.pageSetup();
    worksheet_set_paper(ws, static_cast<uint8_t>(page.paperSize));
    if (page.orientation == Excel::xlLandscape) worksheet_set_landscape(ws);
    if (page.zoom != 100) worksheet_set_print_scale(ws, static_cast<uint16_t>(page.zoom));
    if (page.centerHorizontally) worksheet_center_horizontally(ws);
    if (page.centerVertically) worksheet_center_vertically(ws);
  }

  void WriteCell(const Worksheet& sheet, lxw_worksheet* ws, uint32_t r, const Worksheet::Row& row, const Cell& cell) {
    const lxw_row_t r0 = r - 1;
    const auto c0 = static_cast<lxw_col_t>(cell.col);
    lxw_format* f = Format(sheet.Resolved(&row, &cell, cell.Column()));
    if (cell.formula) {
      // The cached value goes with the formula, as Excel saves it: a reader
      // that does not calculate (this one, or LibreOffice by default) shows
      // it. libxlsxwriter writes no boolean result; its text shows the same.
      const char* formula = sheet.Formula(r, cell.Column())->c_str();
      switch (cell.kind) {
        case Kind::Number: worksheet_write_formula_num(ws, r0, c0, formula, f, cell.number); break;
        case Kind::Text: worksheet_write_formula_str(ws, r0, c0, formula, f, cell.text.c_str()); break;
        case Kind::Boolean: worksheet_write_formula_str(ws, r0, c0, formula, f, cell.number != 0 ? "TRUE" : "FALSE"); break;
        case Kind::Empty: worksheet_write_formula_str(ws, r0, c0, formula, f, ""); break;
      }
      return;
    }
    switch (cell.kind) {
      case Kind::Number: worksheet_write_number(ws, r0, c0, cell.number, f); break;
      case Kind::Text: worksheet_write_string(ws, r0, c0, ProtectXstring(cell.text).c_str(), f); break;
      case Kind::Boolean: worksheet_write_boolean(ws, r0, c0, cell.number != 0, f); break;
      case Kind::Empty:
        if (f) worksheet_write_blank(ws, r0, c0, f);
        break;
    }
  }

  const Workbook& m_book;
  lxw_workbook* m_wb;
  std::unordered_map<const Style*, lxw_format*> m_formats;
};

}  // namespace

void CheckSaved(int error, const std::string& path) {
  if (error != 0) throw ModelError("Cannot save " + path + ": " + std::strerror(error));
}

void SaveXlsx(const Workbook& book, const std::string& path) {
  std::string problem;
  const int error = SaveFileSafely(path, [&](const std::string& temp) {
    lxw_workbook* wb = workbook_new(temp.c_str());
    if (!wb) {
      errno = errno ? errno : EIO;
      return false;
    }
    if (!Writer(book, wb).Write()) problem = "a worksheet name the file format refuses";
    const lxw_error closed = workbook_close(wb);
    if (closed != LXW_NO_ERROR && problem.empty()) problem = lxw_strerror(closed);
    if (problem.empty()) return true;
    errno = EIO;
    return false;
  });
  if (!problem.empty()) throw ModelError("Cannot save " + path + ": " + problem);
  CheckSaved(error, path);
}

}  // namespace zeqx::excel

// Reading an xlsx package into the model: what this server writes, and the
// ordinary workbooks of other programs (openpyxl, LibreOffice, Excel). What
// the model has no place for (themes, conditional formats, charts) is left.
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/base/ZipPackage.h"
#include "servers/excel/CellText.h"
#include "servers/excel/WorkbookFiles.h"
#include "servers/excel/XlsxNames.h"
#include "servers/excel/Xstring.h"

namespace zeqx::excel {
namespace {

// Throws, so a failed check ends the whole load and the lines after a call can rely on the
// condition just checked.
[[noreturn]] void Corrupt(const std::string& path, const std::string& why) {
  throw ModelError("Cannot open " + path + ": " + why);
}

// The local name of an element, whatever prefix the producer chose.
bool Is(const pugi::xml_node& node, const char* name) {
  // Only the part after the colon is compared: "x:row" and "row" both match "row".
  const char* full = node.name();
  const char* colon = std::strchr(full, ':');
  return std::strcmp(colon ? colon + 1 : full, name) == 0;
}

// Gives the first match, or a null node. pugixml lets a null node be queried and answers with
// empty results, so lookups can be chained without a test at each step.
pugi::xml_node Child(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node c : node.children())
    if (Is(c, name)) return c;
  return {};
}

// Visits direct children only, in document order. A return inside f skips just that element; only
// an exception ends the walk early.
template <class F>
void EachChild(const pugi::xml_node& node, const char* name, F&& f) {
  for (pugi::xml_node c : node.children())
    if (Is(c, name)) f(c);
}

// An attribute by local name (r:id and id alike).
pugi::xml_attribute Attr(const pugi::xml_node& node, const char* name) {
  // The whole local name must match: asking a sheet for "id" finds r:id and passes over sheetId.
  for (pugi::xml_attribute a : node.attributes()) {
    const char* full = a.name();
    const char* colon = std::strchr(full, ':');
    if (std::strcmp(colon ? colon + 1 : full, name) == 0) return a;
  }
  return {};
}

// A missing attribute reads as false. Where absence means true, as with the val of a font's b
// element, the caller has to test for the attribute itself.
bool Flag(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute a = Attr(node, name);
  if (!a) return false;
  const std::string v = a.value();
  return v == "1" || v == "true";
}

// "FFRRGGBB" (or "RRGGBB") to Excel's 0x00BBGGRR; false for theme and
// indexed colours, which the model does not keep.
bool ReadColor(const pugi::xml_node& color, uint32_t& bgr) {
  const pugi::xml_attribute rgb = Attr(color, "rgb");
  if (!rgb) return false;
  const std::string text = rgb.value();
  // The mask drops the alpha byte: "FF112233" becomes 0x112233, and then 0x332211 as bgr. When the
  // function returns false, bgr is untouched, so callers put their fallback colour there first.
  const uint32_t argb = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
  bgr = RgbToBgr(argb & 0xFFFFFF);
  return true;
}

const char* BuiltInFormat(int id) {
  static const std::map<int, const char*> kFormats = {
      {0, "General"},  {1, "0"},        {2, "0.00"},     {3, "#,##0"},   {4, "#,##0.00"}, {9, "0%"},
      {10, "0.00%"},   {11, "0.00E+00"}, {12, "# ?/?"},  {13, "# ?\?/??"}, {14, "m/d/yyyy"}, {15, "d-mmm-yy"},
      {16, "d-mmm"},   {17, "mmm-yy"},  {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
      {22, "m/d/yyyy h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"},
      {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mmss.0"}, {48, "##0.0E+0"},
      {49, "@"}};
  auto it = kFormats.find(id);
  return it == kFormats.end() ? "General" : it->second;
}

// The file's column width holds five pixels of padding in units of the
// default font's digit (7 pixels for Calibri 11); Excel shows the width in
// characters, to two decimals.
double CharacterWidth(double fileWidth) {
  // For example 9.140625 * 7 = 63.98 pixels, less 5 is 58.98, and divided by 7 gives 8.43
  // characters.
  constexpr double kDigit = 7, kPadding = 5;
  if (fileWidth <= 0) return 0;
  return std::round((fileWidth * kDigit - kPadding) / kDigit * 100) / 100;
}

// Carries the state of a single load. The string and style lists are appended to and not cleared,
// so one Reader serves one call of Read.
class Reader {
 public:
  Reader(const std::string& path) : m_path(path) {
    std::string error;
    if (!m_zip.Read(path, &error)) Corrupt(path, error);
  }

  // The order matters: cells refer to shared strings and styles by index, so both tables must be
  // filled before the first sheet is read. ReadStyles also interns into the workbook, so m_book
  // has to be set before it.
  std::unique_ptr<Workbook> Read() {
    const std::string bookPart = MainPart();
    const pugi::xml_node book = Load(bookPart).document_element();
    if (!book || !Is(book, "workbook")) Corrupt(m_path, "the package holds no workbook");
    const std::map<std::string, std::string> rels = Relations(bookPart);
    auto result = std::make_unique<Workbook>(std::string(), 0);
    result->SetSavedPath(m_path);
    m_book = result.get();
    // The part is recognised by the end of its resolved name. The size test comes first because
    // size() - 17 would wrap around for a shorter name. Without such a part the list stays empty,
    // and a cell that refers to it is refused.
    for (const auto& [id, target] : rels)
      if (target.size() >= 17 && target.compare(target.size() - 17, 17, "sharedStrings.xml") == 0)
        ReadSharedStrings(target);
    for (const auto& [id, target] : rels)
      if (target.size() >= 10 && target.compare(target.size() - 10, 10, "styles.xml") == 0) ReadStyles(target);
    EachChild(Child(book, "sheets"), "sheet", [&](const pugi::xml_node& s) {
      auto rel = rels.find(Attr(s, "id").value());
      if (rel == rels.end()) Corrupt(m_path, "a sheet without its part");
      Worksheet* sheet;
      // A ModelError from AddSheet is thrown again through Corrupt, so that the message names the
      // file like the others.
      try {
        sheet = &m_book->AddSheet(Attr(s, "name").value());
      } catch (const ModelError& e) {
        Corrupt(m_path, e.what());
      }
      ReadSheet(*sheet, rel->second);
    });
    if (m_book->SheetCount() == 0) Corrupt(m_path, "the workbook has no worksheet");
    const pugi::xml_node view = Child(Child(book, "bookViews"), "workbookView");
    // activeTab counts from 0 and a missing one reads as 0. An index past the last sheet is
    // ignored instead of failing the load.
    const size_t active = static_cast<size_t>(Attr(view, "activeTab").as_uint(0));
    if (active < m_book->SheetCount()) m_book->Activate(m_book->Sheet(active));
    return result;
  }

 private:
  // Nodes are handles into their document, so each document is kept in m_docs for the Reader's
  // lifetime. A std::map does not move its elements, so the workbook's nodes stay valid while
  // sheets are added. Loading the same part again replaces its document and invalidates nodes
  // taken from the first load.
  pugi::xml_document& Load(const std::string& part) {
    auto& doc = m_docs[part];
    const std::string* bytes = m_zip.Find(part);
    if (!bytes) Corrupt(m_path, "the part " + part + " is missing");
    if (!doc.load_buffer(bytes->data(), bytes->size())) Corrupt(m_path, "the part " + part + " is not XML");
    return doc;
  }

  // The folder of a part, for resolving its relations' targets.
  static std::string Folder(const std::string& part) {
    // The slash is kept, so a name can be appended directly: "xl/workbook.xml" gives "xl/", and a
    // part at the root gives an empty string.
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
  }

  // A leading slash means the package root and is dropped, since the parts are looked up without
  // one. Otherwise each "../" removes one folder: "../media/a.png" from "xl/worksheets/" becomes
  // "xl/media/a.png".
  static std::string Resolve(const std::string& folder, std::string target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    std::string base = folder;
    while (target.compare(0, 3, "../") == 0) {
      target.erase(0, 3);
      base.pop_back();
      base = Folder(base);
    }
    return base + target;
  }

  std::map<std::string, std::string> Relations(const std::string& part) {
    std::map<std::string, std::string> out;
    // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels". A part need not have relations,
    // so a missing file gives an empty map, not an error.
    const std::string relsPart = Folder(part) + "_rels/" + part.substr(Folder(part).size()) + ".rels";
    if (!m_zip.Find(relsPart)) return out;
    EachChild(Load(relsPart).document_element(), "Relationship", [&](const pugi::xml_node& r) {
      out[Attr(r, "Id").value()] = Resolve(Folder(part), Attr(r, "Target").value());
    });
    return out;
  }

  // The package's officeDocument relation names the workbook part.
  std::string MainPart() {
    if (!m_zip.Find("_rels/.rels")) return "xl/workbook.xml";
    std::string part = "xl/workbook.xml";
    EachChild(Load("_rels/.rels").document_element(), "Relationship", [&](const pugi::xml_node& r) {
      const std::string type = Attr(r, "Type").value();
      // Only the end of the type is compared, because the transitional and strict forms of OOXML
      // use different namespaces before it.
      if (type.size() >= 15 && type.compare(type.size() - 15, 15, "/officeDocument") == 0)
        part = Resolve("", Attr(r, "Target").value());
    });
    return part;
  }

  // The text of a shared or inline string: its runs joined, phonetic runs left out.
  static std::string StringItem(const pugi::xml_node& si) {
    std::string text;
    // Plain text sits in a direct t and rich text in the t of each r. Phonetic text has its t
    // inside rPh, which neither test enters.
    for (pugi::xml_node n : si.children()) {
      if (Is(n, "t")) text += n.text().get();
      if (Is(n, "r")) text += Child(n, "t").text().get();
    }
    return DecodeXstring(text);
  }

  void ReadSharedStrings(const std::string& part) {
    // Empty items are pushed too: a cell names its string by position, so skipping one would shift
    // all that follow.
    EachChild(Load(part).document_element(), "si", [&](const pugi::xml_node& si) { m_strings.push_back(StringItem(si)); });
  }

  // Fonts, fills and borders are first gathered as partial styles, then combined for each xf by
  // index. Every element adds one entry, even when nothing in it could be read, to keep the
  // positions right.
  void ReadStyles(const std::string& part) {
    const pugi::xml_node root = Load(part).document_element();
    std::map<int, std::string> numFmts;
    EachChild(Child(root, "numFmts"), "numFmt", [&](const pugi::xml_node& n) {
      numFmts[Attr(n, "numFmtId").as_int()] = Attr(n, "formatCode").value();
    });
    std::vector<Style> fonts, fills, borders;
    EachChild(Child(root, "fonts"), "font", [&](const pugi::xml_node& n) {
      Style s;
      if (auto name = Child(n, "name")) s.fontName = Attr(name, "val").value();
      if (auto size = Child(n, "sz")) s.fontSize = Attr(size, "val").as_double(11);
      // A bare b element means bold; only a val that is not "1" or "true" turns it off.
      if (auto b = Child(n, "b")) s.bold = !Attr(b, "val") || Flag(b, "val");
      if (auto color = Child(n, "color")) ReadColor(color, s.fontColor);
      fonts.push_back(s);
    });
    EachChild(Child(root, "fills"), "fill", [&](const pugi::xml_node& n) {
      Style s;
      const pugi::xml_node p = Child(n, "patternFill");
      const int pattern = IndexOfName(kPatterns, Attr(p, "patternType").value());
      // Index 0 is "none" and -1 is an unknown or missing pattern; both leave the default fill.
      if (pattern > 0) {
        s.pattern = kPatterns[pattern].excel;
        uint32_t fg = 0, bg = 0xFFFFFF;
        const bool hasFg = ReadColor(Child(p, "fgColor"), fg);
        ReadColor(Child(p, "bgColor"), bg);
        // A solid fill shows its foreground, so that is the cell's colour, with the background as
        // the substitute when no rgb foreground is given. Other patterns draw the foreground over
        // the background.
        if (s.pattern == Excel::xlSolid) {
          s.fillColor = hasFg ? fg : bg;
        } else {
          s.fillColor = bg;
          s.patternColor = fg;
        }
      }
      fills.push_back(s);
    });
    EachChild(Child(root, "borders"), "border", [&](const pugi::xml_node& n) {
      Style s;
      // The position here is the index into Style::borders, and XlsxWriter.cpp lists its border
      // setters in the same order. Change them together.
      static const char* kSides[] = {"left", "top", "bottom", "right"};
      for (int side = 0; side < 4; ++side) {
        pugi::xml_node e = Child(n, kSides[side]);
        // Strict OOXML calls the left and right sides start and end.
        if (!e && side == 0) e = Child(n, "start");
        if (!e && side == 3) e = Child(n, "end");
        const int line = IndexOfName(kLineStyles, Attr(e, "style").value());
        if (line <= 0) continue;
        s.borders[side].lineStyle = kLineStyles[line].excel;
        ReadColor(Child(e, "color"), s.borders[side].color);
      }
      borders.push_back(s);
    });
    const Style defaults;
    EachChild(Child(root, "cellXfs"), "xf", [&](const pugi::xml_node& xf) {
      Style s;
      // An index that is missing reads as 0; one beyond the list gives a default Style.
      const auto pick = [](const std::vector<Style>& list, const pugi::xml_node& node, const char* attr) {
        const size_t i = Attr(node, attr).as_uint(0);
        return i < list.size() ? list[i] : Style();
      };
      const Style font = pick(fonts, xf, "fontId"), fill = pick(fills, xf, "fillId"), border = pick(borders, xf, "borderId");
      // Each source gives only its own fields, so the defaults in a fill or border entry do not
      // overwrite the font.
      for (Field f : {Field::FontName, Field::FontSize, Field::FontColor, Field::Bold}) s.Take(font, f);
      for (Field f : {Field::FillColor, Field::Pattern, Field::PatternColor}) s.Take(fill, f);
      for (Field f : {Field::BorderLeft, Field::BorderTop, Field::BorderBottom, Field::BorderRight}) s.Take(border, f);
      const int numFmt = Attr(xf, "numFmtId").as_int(0);
      auto custom = numFmts.find(numFmt);
      // A format defined in the file wins over the built-in one with the same id.
      s.numberFormat = custom != numFmts.end() ? custom->second : BuiltInFormat(numFmt);
      s.Mark(Field::NumberFormat);
      const pugi::xml_node align = Child(xf, "alignment");
      const int h = IndexOfName(kHAligns, Attr(align, "horizontal").value());
      const int v = IndexOfName(kVAligns, Attr(align, "vertical").value());
      s.hAlign = h >= 0 ? kHAligns[h].excel : defaults.hAlign;
      s.vAlign = v >= 0 ? kVAligns[v].excel : defaults.vAlign;
      s.wrap = Flag(align, "wrapText");
      s.orientation = Attr(align, "textRotation") ? OrientationOfRotation(Attr(align, "textRotation").as_int())
                                                  : defaults.orientation;
      // Upright text is brought to the one default value, so that an explicit rotation of 0 does
      // not count as a difference in the comparison below.
      if (s.orientation == 0) s.orientation = defaults.orientation;
      for (Field f : {Field::HAlign, Field::VAlign, Field::Wrap, Field::Orientation}) s.Mark(f);
      // Only what differs from the defaults counts as set, so that a plain
      // cell of another program's file does not hide its row's format.
      Style kept;
      for (int f = 0; f < static_cast<int>(Field::Count); ++f)
        if (!s.SameField(defaults, static_cast<Field>(f))) kept.Take(s, static_cast<Field>(f));
      // One entry per xf, in file order: a cell's s attribute is an index into this list.
      m_xfs.push_back(m_book->styles().Intern(kept));
    });
  }

  // Returns 0 when there is no usable style, and callers test for that before setting anything.
  uint32_t StyleOf(const pugi::xml_node& node, const char* attribute = "s") const {
    const size_t s = Attr(node, attribute).as_uint(0);
    return s < m_xfs.size() ? m_xfs[s] : 0;
  }

  void ReadSheet(Worksheet& sheet, const std::string& part) {
    const pugi::xml_node root = Load(part).document_element();
    EachChild(Child(root, "cols"), "col", [&](const pugi::xml_node& col) {
      // Columns count from 1, so a missing min or max reads as 0 and is refused by the check
      // below.
      const uint32_t first = Attr(col, "min").as_uint(0), last = Attr(col, "max").as_uint(0);
      if (first < 1 || last < first || last > kMaxColumns) Corrupt(m_path, "a column outside the sheet");
      const uint32_t style = StyleOf(col, "style");
      // A width marked as not custom is the program's default, not the user's.
      const pugi::xml_attribute custom = Attr(col, "customWidth");
      const bool width = Attr(col, "width") && (!custom || Flag(col, "customWidth"));
      // A run over every column is the sheet's format, not 16,384 columns.
      if (first == 1 && last == kMaxColumns) {
        // In SetLevelStyle a zero stands for the whole extent: (0, 0) is the sheet, (0, c) a
        // column, (r, 0) a row and (r, c) one cell.
        if (style) sheet.SetLevelStyle(0, 0, style);
        return;
      }
      for (uint32_t c = first; c <= last; ++c) {
        if (style) sheet.SetLevelStyle(0, c, style);
        if (width) sheet.SetColumnWidth(c, CharacterWidth(Attr(col, "width").as_double()));
      }
    });
    uint32_t nextRow = 1;
    EachChild(Child(root, "sheetData"), "row", [&](const pugi::xml_node& row) {
      // The r attribute is optional: a row without it follows the one before, so after row 5 it is
      // row 6. Cells below work the same way.
      const uint32_t r = Attr(row, "r") ? Attr(row, "r").as_uint() : nextRow;
      if (r < 1 || r > kMaxRows) Corrupt(m_path, "a row outside the sheet");
      nextRow = r + 1;
      if (Flag(row, "customHeight") && Attr(row, "ht")) sheet.SetRowHeight(r, Attr(row, "ht").as_double());
      if (Flag(row, "customFormat") && StyleOf(row)) sheet.SetLevelStyle(r, 0, StyleOf(row));
      uint32_t nextCol = 1;
      EachChild(row, "c", [&](const pugi::xml_node& c) {
        uint32_t cr = r, cc = nextCol;
        // A cell name must parse and agree with its row: "C5" in row 5 gives column 3 and makes 4
        // the next default.
        if (Attr(c, "r") && (!ParseCellName(Attr(c, "r").value(), cr, cc) || cr != r))
          Corrupt(m_path, std::string("a cell outside its row: ") + Attr(c, "r").value());
        nextCol = cc + 1;
        ReadCell(sheet, r, cc, c);
      });
    });
    EachChild(Child(root, "mergeCells"), "mergeCell", [&](const pugi::xml_node& m) {
      const std::string ref = Attr(m, "ref").value();
      const size_t colon = ref.find(':');
      Rect rect;
      // Both corners are needed, top-left first: "A1:C2" gives rows 1 to 2 and columns 1 to 3. A
      // single cell or a reversed range is refused.
      if (colon == std::string::npos || !ParseCellName(ref.substr(0, colon), rect.r1, rect.c1) ||
          !ParseCellName(ref.substr(colon + 1), rect.r2, rect.c2) || rect.r2 < rect.r1 || rect.c2 < rect.c1)
        Corrupt(m_path, "a merge that is not a range: " + ref);
      sheet.Merge(rect);
    });
    PageSetup& page = sheet.pageSetup();
    if (const pugi::xml_node setup = Child(root, "pageSetup")) {
      // The present value is passed as the default, so a missing attribute leaves the setting
      // alone.
      page.paperSize = Attr(setup, "paperSize").as_int(page.paperSize);
      page.zoom = Attr(setup, "scale").as_int(page.zoom);
      if (std::string(Attr(setup, "orientation").value()) == "landscape") page.orientation = Excel::xlLandscape;
    }
    if (const pugi::xml_node options = Child(root, "printOptions")) {
      page.centerHorizontally = Flag(options, "horizontalCentered");
      page.centerVertically = Flag(options, "verticalCentered");
    }
  }

  // Stores the content first, then a formula's cached value, then the style. The first matching
  // branch decides: formula, inline string, no value, then the cell's type.
  void ReadCell(Worksheet& sheet, uint32_t r, uint32_t c, const pugi::xml_node& node) {
    const std::string type = Attr(node, "t").value();
    const pugi::xml_node v = Child(node, "v");
    const std::string value = v.text().get();
    // An f element without text, as in the later cells of a shared formula, does not count as a
    // formula here; such a cell takes its cached value as plain content.
    if (const pugi::xml_node f = Child(node, "f"); f && f.text().get()[0] != 0) {
      sheet.SetFormula(r, c, std::string("=") + f.text().get());
    } else if (type == "inlineStr") {
      sheet.SetText(r, c, StringItem(Child(node, "is")));
    } else if (!v) {
      // a formatted blank
    } else if (type == "s") {
      const size_t i = std::strtoul(value.c_str(), nullptr, 10);
      if (i >= m_strings.size()) Corrupt(m_path, "a shared string that is missing");
      sheet.SetText(r, c, m_strings[i]);
    } else if (type == "str" || type == "e") {
      sheet.SetText(r, c, value);
    } else if (type == "b") {
      sheet.SetBoolean(r, c, value == "1" || value == "true");
    } else {
      sheet.SetNumber(r, c, ReadCNumber(value));
    }
    // A formula keeps its cached value beside it.
    if (sheet.Find(r, c) && sheet.Find(r, c)->formula && v) {
      // The fields are set directly, so the formula stored above stays in place. An empty numeric
      // value changes nothing.
      Cell& cell = sheet.At(r, c);
      if (type == "str" || type == "e") {
        cell.kind = Kind::Text;
        cell.text = value;
      } else if (type == "b") {
        cell.kind = Kind::Boolean;
        cell.number = value == "1" ? 1 : 0;
      } else if (!value.empty()) {
        cell.kind = Kind::Number;
        cell.number = ReadCNumber(value);
      }
    }
    // Runs for blank cells too, which is how a formatted blank gets into the sheet. Style 0 is not
    // stored, leaving the row, column or sheet format to apply.
    if (const uint32_t style = StyleOf(node)) sheet.SetLevelStyle(r, c, style);
  }

  std::string m_path;
  ZipPackage m_zip;
  std::map<std::string, pugi::xml_document> m_docs;
  std::vector<std::string> m_strings;
  // The workbook's interned style for each cellXfs index.
  std::vector<uint32_t> m_xfs;
  // Not owned: Read holds the workbook in a unique_ptr, which frees it if the load throws.
  Workbook* m_book = nullptr;
};

}  // namespace

std::unique_ptr<Workbook> ReadXlsx(const std::string& path) { return Reader(path).Read(); }

}  // namespace zeqx::excel

// A workbook as HTML: each sheet one table over its used range (widened to
// take in its merges), merges as colspan/rowspan, each distinct format one
// CSS class. A published sheet is the same page, or MHTML around it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/base/SafeSave.h"
#include "servers/excel/CellText.h"
#include "servers/excel/WorkbookFiles.h"

namespace zeqx::excel {
namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n': out += "<br>"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string Hex(uint32_t bgr) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", BgrToRgb(bgr) & 0xFFFFFF);
  return buf;
}

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A font name as a CSS string: a name from a file must not end the
// declaration or the style sheet it sits in.
std::string FontFamily(const std::string& name) {
  std::string out;
  for (char ch : name)
    if (!std::strchr("'\"\\;{}<>&", ch)) out += ch;
  return "'" + out + "'";
}

std::string Css(const Style& s) {
  std::string css = "font-family:" + FontFamily(s.fontName) + ";font-size:" + Number(s.fontSize) + "pt";
  if (s.fontColor != 0) css += ";color:" + Hex(s.fontColor);
  if (s.bold) css += ";font-weight:bold";
  if (s.pattern != Excel::xlNone) css += ";background-color:" + Hex(s.fillColor);
  static const char* kSides[] = {"left", "top", "bottom", "right"};
  for (int side = 0; side < 4; ++side) {
    const Border& b = s.borders[side];
    if (b.lineStyle == Excel::xlLineStyleNone) continue;
    const char* line = b.lineStyle == Excel::xlDot ? "dotted"
                       : b.lineStyle == Excel::xlDouble ? "double"
                       : b.lineStyle == Excel::xlContinuous ? "solid" : "dashed";
    css += std::string(";border-") + kSides[side] + ":" + (b.lineStyle == Excel::xlDouble ? "3px " : "1px ") + line +
           " " + Hex(b.color);
  }
  switch (s.hAlign) {
    case Excel::xlHAlignLeft: css += ";text-align:left"; break;
    case Excel::xlHAlignCenter:
    case Excel::xlHAlignCenterAcrossSelection: css += ";text-align:center"; break;
    case Excel::xlHAlignRight: css += ";text-align:right"; break;
    case Excel::xlHAlignJustify:
    case Excel::xlHAlignDistributed: css += ";text-align:justify"; break;
    default: break;
  }
  css += s.vAlign == Excel::xlVAlignTop ? ";vertical-align:top"
         : s.vAlign == Excel::xlVAlignCenter ? ";vertical-align:middle" : ";vertical-align:bottom";
  css += s.wrap ? ";white-space:normal" : ";white-space:nowrap";
  if (s.orientation == Excel::xlVertical) css += ";writing-mode:vertical-rl";
  else if (s.orientation != Excel::xlHorizontal && s.orientation != 0)
    css += ";transform:rotate(" + std::to_string(-s.orientation) + "deg)";
  return css;
}

// A page holds every cell of each sheet's used rectangle, empty ones too,
// so two cells far apart would make a page of billions of cells: beyond
// this many the save is refused before anything is built.
constexpr uint64_t kMaxPageCells = 4194304;

class Page {
 public:
  explicit Page(std::string title) : m_title(std::move(title)) {}

  void AddSheet(const Worksheet& sheet) {
    Rect area = sheet.UsedRange();
    for (const Rect& m : sheet.Merges()) {
      area.r1 = std::min(area.r1, m.r1), area.c1 = std::min(area.c1, m.c1);
      area.r2 = std::max(area.r2, m.r2), area.c2 = std::max(area.c2, m.c2);
    }
    m_cells += area.Area();
    if (m_cells > kMaxPageCells)
      throw ModelError("A web page can show at most 4,194,304 cells; the used range of " + sheet.name() +
                       " makes it larger");
    m_body += "<table>\n<caption>" + Escape(sheet.name()) + "</caption>\n<colgroup>";
    for (uint32_t c = area.c1; c <= area.c2; ++c)
      m_body += "<col style=\"width:" + Number(sheet.ColumnWidth(c) * 7) + "px\">";
    m_body += "</colgroup>\n";
    for (uint32_t r = area.r1; r <= area.r2; ++r) {
      m_body += "<tr style=\"height:" + Number(sheet.RowHeight(r)) + "pt\">";
      for (uint32_t c = area.c1; c <= area.c2; ++c) {
        const Rect* merge = sheet.MergeAt(r, c);
        if (merge && !(merge->r1 == r && merge->c1 == c)) continue;  // covered by the merge's first cell
        const Style& style = sheet.Resolved(r, c);
        const Cell* cell = sheet.Find(r, c);
        m_body += "<td class=\"" + Class(style) + "\"";
        // General alignment puts numbers on the right, as Excel shows them.
        if (cell && cell->kind == Kind::Number && style.hAlign == Excel::xlHAlignGeneral)
          m_body += " style=\"text-align:right\"";
        if (merge && merge->Columns() > 1) m_body += " colspan=\"" + std::to_string(merge->Columns()) + "\"";
        if (merge && merge->Rows() > 1) m_body += " rowspan=\"" + std::to_string(merge->Rows()) + "\"";
        m_body += ">" + Escape(DisplayText(cell, style.numberFormat)) + "</td>";
      }
      m_body += "</tr>\n";
    }
    m_body += "</table>\n";
  }

  std::string Html() const {
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + Escape(m_title) +
                       "</title>\n<style>\ntable{border-collapse:collapse;margin-bottom:1em}\n"
                       "caption{text-align:left;font-weight:bold}\n";
    html += m_css;
    html += "</style>\n</head>\n<body>\n" + m_body + "</body>\n</html>\n";
    return html;
  }

 private:
  // One class per distinct declaration: formats that differ only where a
  // page shows no difference (a number format) share one.
  std::string Class(const Style& style) {
    auto it = m_classes.find(&style);
    if (it != m_classes.end()) return it->second;
    const std::string css = Css(style);
    auto same = m_byCss.find(css);
    if (same == m_byCss.end()) {
      same = m_byCss.emplace(css, "s" + std::to_string(m_byCss.size())).first;
      m_css += "td." + same->second + "{" + css + "}\n";
    }
    return m_classes.emplace(&style, same->second).first->second;
  }

  std::string m_title, m_css, m_body;
  uint64_t m_cells = 0;  // of the sheets added so far
  std::unordered_map<const Style*, std::string> m_classes;
  std::unordered_map<std::string, std::string> m_byCss;
};

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t line = 0;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= uint8_t(bytes[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    if ((line += 4) == 76) {
      out += "\r\n";
      line = 0;
    }
  }
  if (line) out += "\r\n";
  return out;
}

bool EndsWithNoCase(const std::string& s, const std::string& end) {
  if (s.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i]) return false;
  return true;
}

}  // namespace

void SaveHtml(const Workbook& book, const std::string& path) {
  Page page(book.name());
  for (size_t i = 0; i < book.SheetCount(); ++i) page.AddSheet(book.Sheet(i));
  CheckSaved(WriteFileSafely(path, page.Html()), path);
}

void PublishSheet(const Worksheet& sheet, const std::string& path) {
  Page page(sheet.name());
  page.AddSheet(sheet);
  if (!EndsWithNoCase(path, ".mht") && !EndsWithNoCase(path, ".mhtml"))
    return CheckSaved(WriteFileSafely(path, page.Html()), path);
  // A web archive of one part: the page, base64 so that no line is too long.
  const std::string boundary = "----=_NextPart_ZeQxExcel";
  std::string mht = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"" + boundary +
                    "\"; type=\"text/html\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n--" + boundary +
                    "\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n"
                    "Content-Location: file:///sheet.htm\r\n\r\n" +
                    Base64(page.Html()) + "\r\n--" + boundary + "--\r\n";
  CheckSaved(WriteFileSafely(path, mht), path);
}

}  // namespace zeqx::excel

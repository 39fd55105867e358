// Word's built-in styles with their English and Simplified Chinese names,
// and lookups by id and by name.
#include "servers/word/Styles.h"

#include <cwctype>

namespace zeqx::word {

namespace {

struct BuiltIn {
  const wchar_t* id;
  const wchar_t* name;
  const wchar_t* local;
  StyleType type;
  int outlineLevel;
};

// The stem's own trailing space decides the form: "Heading" gives the id "Heading1", "Heading "
// the name "Heading 1".
std::wstring Numbered(const wchar_t* stem, int n) { return stem + std::to_wstring(n); }

std::vector<Style> MakeBuiltIns() {
  std::vector<Style> out;
  // Styles added without a size or bold, such as the TOC ones, keep size 0 and no bold. An empty
  // next means that the style follows itself.
  auto add = [&](std::wstring id, std::wstring name, std::wstring local, StyleType type, int level,
                 std::wstring basedOn, std::wstring next, float size = 0, bool bold = false) {
    Style s;
    s.font.size = size;
    s.font.bold = bold;
    s.id = std::move(id);
    s.name = std::move(name);
    s.nameLocal = std::move(local);
    s.type = type;
    s.outlineLevel = level;
    s.basedOn = std::move(basedOn);
    s.next = std::move(next);
    s.builtIn = true;
    out.push_back(std::move(s));
  };
  const auto P = StyleType::Paragraph;
  // Sizes as Chinese Word's template has them: 五号 body, 二号/三号/四号 headings.
  add(L"Normal", L"Normal", L"正文", P, -1, L"", L"", 10.5f);
  // The outline level is one less than the heading number. Heading 1 gets level 0 and size 22,
  // headings 2 and 3 get 16, and 4 to 9 get 14.
  for (int i = 1; i <= 9; ++i)
    add(Numbered(L"Heading", i), Numbered(L"Heading ", i), Numbered(L"标题 ", i), P, i - 1, L"Normal", L"Normal",
        i == 1 ? 22.0f : i <= 3 ? 16.0f : 14.0f, true);
  add(L"Title", L"Title", L"标题", P, -1, L"Normal", L"Normal", 16.0f, true);
  add(L"Caption", L"Caption", L"题注", P, -1, L"Normal", L"Normal", 10.0f);
  for (int i = 1; i <= 9; ++i)
    add(Numbered(L"TOC", i), Numbered(L"TOC ", i), Numbered(L"目录 ", i), P, -1, L"Normal", L"Normal");
  add(L"TableofFigures", L"Table of Figures", L"图表目录", P, -1, L"Normal", L"Normal");
  add(L"Header", L"Header", L"页眉", P, -1, L"Normal", L"");
  add(L"Footer", L"Footer", L"页脚", P, -1, L"Normal", L"");
  add(L"DefaultParagraphFont", L"Default Paragraph Font", L"默认段落字体", StyleType::Character, -1, L"", L"");
  add(L"PageNumber", L"Page Number", L"页码", StyleType::Character, -1, L"DefaultParagraphFont", L"");
  add(L"TableNormal", L"Normal Table", L"普通表格", StyleType::Table, -1, L"", L"");
  add(L"TableGrid", L"Table Grid", L"网格型", StyleType::Table, -1, L"TableNormal", L"");
  return out;
}

// One table for the process, built at first use. Sheets take copies from it, so changing a sheet's
// style does not alter the table.
const std::vector<Style>& BuiltIns() {
  static const std::vector<Style> styles = MakeBuiltIns();
  return styles;
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  // Equal lengths are needed before the loop, which indexes b by the length of a.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

}  // namespace

StyleSheet StyleSheet::BuiltIn() {
  StyleSheet sheet;
  sheet.m_styles = BuiltIns();
  return sheet;
}

// The pointer leads into the sheet's own vector. A Put or EnsureBuiltIn that adds a style may move
// the vector's storage and leave the pointer dangling.
const Style* StyleSheet::FindById(const std::wstring& id) const {
  for (const Style& s : m_styles)
    if (s.id == id) return &s;
  return nullptr;
}

// The exact pass runs over the whole sheet first, so an earlier style that differs only in case
// cannot win over a later exact match.
const Style* StyleSheet::FindByName(const std::wstring& name) const {
  for (const Style& s : m_styles)
    if (s.name == name || s.nameLocal == name) return &s;
  // Built-in names are ASCII, so an ASCII case fold is the whole rule.
  for (const Style& s : m_styles)
    if (SameIgnoringCase(s.name, name)) return &s;
  return nullptr;
}

// If the sheet holds "Heading 1" under the id "1", the answer is "1". If it has no such style,
// "heading 1" gives "Heading1" from the built-in table, and an unknown name comes back unchanged.
// The id may thus be absent from the sheet.
std::wstring StyleSheet::IdOf(const std::wstring& name) const {
  if (const Style* s = FindByName(name)) return s->id;
  for (const Style& s : BuiltIns())
    if (SameIgnoringCase(s.name, name)) return s.id;
  return name;
}

// Replacing in place keeps the order of the styles and avoids a second entry with the same id,
// which FindById would not reach.
void StyleSheet::Put(Style style) {
  for (Style& s : m_styles)
    if (s.id == style.id) {
      s = std::move(style);
      return;
    }
  m_styles.push_back(std::move(style));
}

// A style already under that id stays as it is, even when it differs from the built-in one.
bool StyleSheet::EnsureBuiltIn(const std::wstring& id) {
  if (FindById(id)) return true;
  for (const Style& s : BuiltIns())
    if (s.id == id) {
      m_styles.push_back(s);
      return true;
    }
  return false;
}

// Asks the built-in table and not a sheet, so a document's own names have no influence.
std::wstring StyleSheet::BuiltInLocalName(const std::wstring& englishName) {
  for (const Style& s : BuiltIns())
    if (SameIgnoringCase(s.name, englishName)) return s.nameLocal;
  return std::wstring();
}

}  // namespace zeqx::word

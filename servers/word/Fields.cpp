// TOC field instructions, the entries an index shows, and the pagination
// rule of Fields.h.
#include "servers/word/Fields.h"

#include <algorithm>
#include <cmath>

#include "servers/word/Section.h"
#include "servers/word/Styles.h"
#include "servers/word/Tables.h"

namespace zeqx::word {

namespace {

// The quoted argument of a switch ("\o "1-3"" gives 1-3); empty when absent.
std::wstring SwitchArgument(const std::wstring& instruction, const wchar_t* name) {
  const size_t at = instruction.find(name);
  if (at == std::wstring::npos) return std::wstring();
  const size_t open = instruction.find(L'"', at);
  // A missing opening quote passes npos on to close, so the one test below covers both a missing
  // opening and a missing closing quote.
  const size_t close = open == std::wstring::npos ? open : instruction.find(L'"', open + 1);
  if (close == std::wstring::npos) return std::wstring();
  return instruction.substr(open + 1, close - open - 1);
}

bool HasSwitch(const std::wstring& instruction, const wchar_t* name) {
  return instruction.find(name) != std::wstring::npos;
}

std::wstring Quoted(const wchar_t* name, const std::wstring& value) { return std::wstring(L" ") + name + L" \"" + value + L"\""; }

std::wstring CommonSwitches(const TocOptions& o) {
  std::wstring s;
  // The table id goes in without quotes, unlike the arguments written through Quoted.
  if (o.useFields) s += o.tableId.empty() ? L" \\f" : L" \\f " + o.tableId;
  if (!o.addedStyles.empty()) s += Quoted(L"\\t", o.addedStyles);
  if (!o.includePageNumbers) s += L" \\n";
  if (o.useHyperlinks) s += L" \\h";
  if (o.hidePageNumbersInWebView) s += L" \\z";
  if (o.useOutlineLevels) s += L" \\u";
  return s;
}

std::wstring LevelSwitch(const TocOptions& o) {
  return Quoted(L"\\o", std::to_wstring(o.upperHeadingLevel) + L"-" + std::to_wstring(o.lowerHeadingLevel));
}

// A style that is not found gives -1, which Collect turns into level 0 and skips.
int OutlineLevel(const Paragraph& p, const StyleSheet& styles) {
  const Style* style = styles.FindById(p.format.styleId);
  return style ? style->outlineLevel : -1;
}

// The largest run size wins. When no run gives a size, the paragraph's style decides, or Normal if
// it names none, and 10.5 pt is the last resort.
float FontSize(const Paragraph& p, const StyleSheet& styles) {
  float size = 0;
  for (const Run& run : p.runs) size = std::max(size, run.format.size);
  if (size > 0) return size;
  const Style* style = styles.FindById(p.format.styleId.empty() ? L"Normal" : p.format.styleId);
  return style && style->font.size > 0 ? style->font.size : 10.5f;
}

// Drops characters below the space, such as tabs and page breaks. A paragraph holding nothing else
// gives empty text, and Collect leaves it out.
std::wstring EntryText(const Paragraph& p) {
  std::wstring text;
  for (wchar_t c : Text(p))
    if (c >= L' ') text += c;
  return text;
}

// The paragraphs a field collects, in story order, with their block index.
std::vector<std::pair<size_t, IndexEntry>> Collect(const IndexField& field, const Blocks& story,
                                                   const StyleSheet& styles) {
  std::vector<std::pair<size_t, IndexEntry>> out;
  const std::wstring label = field.captionLabel();
  const std::wstring caption = styles.IdOf(L"Caption");
  const int upper = field.upperLevel(), lower = field.lowerLevel();
  for (size_t i = 0; i < story.size(); ++i) {
    auto p = std::get_if<Paragraph>(&story[i]);
    if (!p) continue;
    IndexEntry entry;
    entry.text = EntryText(*p);
    if (entry.text.empty()) continue;
    if (!label.empty()) {
      // A caption needs both the Caption style and text that begins with the label. Its entry
      // keeps the default level 1.
      if (p->format.styleId != caption || entry.text.compare(0, label.size(), label) != 0) continue;
    } else {
      const int level = OutlineLevel(*p, styles) + 1;
      // Outline levels count from 0 and field levels from 1, so "1-3" takes outline levels 0 to 2.
      // Without an \o range upper is 0 and no heading is collected.
      if (level < 1 || upper < 1 || level < upper || level > lower) continue;
      entry.level = level;
    }
    out.emplace_back(i, std::move(entry));
  }
  return out;
}

// Height in points of a paragraph set in a column of the given width, and
// the page breaks it holds.
double ParagraphHeight(const Paragraph& p, const StyleSheet& styles, double width, int* breaks) {
  const double size = FontSize(p, styles);
  double textWidth = 0, pictures = 0;
  *breaks = 0;
  for (const Run& run : p.runs) {
    if (run.picture) {
      pictures += run.picture->heightPt;
      continue;
    }
    for (wchar_t c : run.text) {
      if (c == L'\f') ++*breaks;
      textWidth += c >= 0x2E80 ? size : size / 2;
    }
  }
  // For example, 100 CJK characters at 10.5 pt are 1050 pt wide. In a 415.3 pt column that is
  // 2.53, so 3 lines and 40.95 pt of height. The lower bound on width avoids dividing by zero or a
  // negative number when margins use up the page.
  const double lines = std::max(1.0, std::ceil(textWidth / std::max(width, 1.0)));
  return lines * size * 1.3 + pictures;
}

// Adds up the paragraphs directly in a cell. Nested tables and fields add no height, and the page
// break count is discarded.
double StoryHeight(const Blocks& blocks, const StyleSheet& styles, double width) {
  double h = 0;
  int breaks;
  for (const Block& block : blocks)
    if (auto p = std::get_if<Paragraph>(&block)) h += ParagraphHeight(*p, styles, width, &breaks);
  return h;
}

}  // namespace

int IndexField::upperLevel() const {
  const std::wstring range = SwitchArgument(instruction, L"\\o");
  // wcstol stops at the dash, so "1-3" gives 1. No \o argument gives 0, which Collect reads as no
  // range.
  return range.empty() ? 0 : std::wcstol(range.c_str(), nullptr, 10);
}

int IndexField::lowerLevel() const {
  const std::wstring range = SwitchArgument(instruction, L"\\o");
  const size_t dash = range.find(L'-');
  // A range without a dash is a single level: "2" gives 2 for both ends.
  return dash == std::wstring::npos ? upperLevel() : std::wcstol(range.c_str() + dash + 1, nullptr, 10);
}

std::wstring IndexField::captionLabel() const {
  std::wstring label = SwitchArgument(instruction, L"\\c");
  return label.empty() ? SwitchArgument(instruction, L"\\a") : label;
}

bool IndexField::pageNumbers() const { return !HasSwitch(instruction, L"\\n"); }

std::wstring TableOfContentsInstruction(const TocOptions& options) {
  std::wstring s = L"TOC";
  if (options.useHeadingStyles) s += LevelSwitch(options);
  return s + CommonSwitches(options);
}

std::wstring TableOfFiguresInstruction(const TocOptions& options) {
  std::wstring s = L"TOC";
  // \c keeps the label and number in each entry, \a leaves them out.
  if (!options.caption.empty()) s += Quoted(options.includeLabel ? L"\\c" : L"\\a", options.caption);
  if (options.useHeadingStyles) s += LevelSwitch(options);
  return s + CommonSwitches(options);
}

std::vector<int> Paginate(const Blocks& story, const StyleSheet& styles, const PageSetup& page) {
  // The height must stay positive, because place subtracts it in a loop that would not end with a
  // height of zero.
  const double height = std::max(page.TextHeight(), 1.0f), width = page.TextWidth();
  std::vector<int> pages(story.size(), 1);
  int current = 1;
  double y = 0;
  auto place = [&](double h) {
    // The y > 0 test keeps a block taller than a page from leaving an empty page before it when it
    // already starts at the top.
    if (y > 0 && y + h > height) {
      ++current;
      y = 0;
    }
    // Taken before the loop below moves current on, so the caller gets the page where the content
    // starts.
    const int at = current;
    y += h;
    // With 697.9 pt of text height, a 1500 pt block placed at the top ends two pages further on,
    // at y = 104.2.
    while (y > height) {  // content taller than a page runs on
      y -= height;
      ++current;
    }
    return at;
  };
  for (size_t i = 0; i < story.size(); ++i) {
    const Block& block = story[i];
    if (auto p = std::get_if<Paragraph>(&block)) {
      int breaks;
      pages[i] = place(ParagraphHeight(*p, styles, width, &breaks));
      if (breaks > 0) {
        // The paragraph keeps the page it started on. The breaks move what follows to the top of a
        // later page.
        current += breaks;
        y = 0;
      }
    } else if (auto t = std::get_if<std::shared_ptr<Table>>(&block)) {
      // Holds for a table without rows. Otherwise the first row replaces it, since that row may
      // move to the next page.
      pages[i] = current;
      for (const Row& row : (*t)->rows) {
        double rowHeight = 0;
        // Columns are taken as equally wide. The lower bound of 1 avoids dividing by zero for a
        // row without cells.
        const double cellWidth = width / std::max<size_t>(row.cells.size(), 1);
        for (const Cell& cell : row.cells) rowHeight = std::max(rowHeight, StoryHeight(cell.content, styles, cellWidth));
        const int at = place(rowHeight);
        if (&row == &(*t)->rows.front()) pages[i] = at;
      }
    } else if (auto f = std::get_if<std::shared_ptr<IndexField>>(&block)) {
      // One line per entry plus one more, so 5 entries take 6 x 13.65 = 81.9 pt. This calls
      // Collect and not ComputeEntries, which itself calls Paginate and would recurse without end.
      pages[i] = place((Collect(**f, story, styles).size() + 1) * 10.5 * 1.3);
    }
  }
  return pages;
}

std::vector<IndexEntry> ComputeEntries(const IndexField& field, const Blocks& story, const StyleSheet& styles,
                                       const PageSetup& page) {
  const std::vector<int> pages = Paginate(story, styles, page);
  std::vector<IndexEntry> out;
  for (auto& [index, entry] : Collect(field, story, styles)) {
    // Collect returns block indexes into the same story that was paginated, so each one is a valid
    // index into pages.
    entry.page = pages[index];
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace zeqx::word

// Lengths and texts of stories, by the position rules of Story.h.
#include "servers/word/Story.h"

#include <locale.h>
#include <wctype.h>

#include "servers/word/Fields.h"
#include "servers/word/Tables.h"

namespace zeqx::word {

// The one empty paragraph gives the new story a length of 1, its mark.
Blocks NewStory() { return Blocks{Paragraph{}}; }

Blocks CloneBlocks(const Blocks& blocks) {
  Blocks out;
  out.reserve(blocks.size());
  for (const Block& block : blocks) {
    if (auto table = std::get_if<std::shared_ptr<Table>>(&block)) {
      // Copying the Table copies its rows and cells, but tables nested in a cell are still shared
      // pointers. The recursion below gives them copies of their own.
      auto copy = std::make_shared<Table>(**table);
      for (Row& row : copy->rows)
        for (Cell& cell : row.cells) cell.content = CloneBlocks(cell.content);
      out.emplace_back(copy);
    } else if (auto field = std::get_if<std::shared_ptr<IndexField>>(&block)) {
      out.emplace_back(std::make_shared<IndexField>(**field));
    } else {
      out.push_back(block);
    }
  }
  // Pictures are shared: a picture is never changed in place but replaced.
  return out;
}

long Length(const Run& run) { return static_cast<long>(run.text.size()); }

long Length(const Paragraph& paragraph) {
  long n = 1;
  for (const Run& run : paragraph.runs) n += Length(run);
  return n;
}

// Two rows of three empty cells count 8: each row has three cell marks and one row mark.
long Length(const Table& table) {
  long n = 0;
  for (const Row& row : table.rows) {
    for (const Cell& cell : row.cells) n += Length(cell.content);
    n += 1;  // the row mark
  }
  return n;
}

long Length(const Block& block) {
  if (auto p = std::get_if<Paragraph>(&block)) return Length(*p);
  if (auto t = std::get_if<std::shared_ptr<Table>>(&block)) return Length(**t);
  if (std::holds_alternative<std::shared_ptr<IndexField>>(block)) return 1;
  // Kept XML takes no position, and AppendText writes nothing for it. The two must agree for each
  // kind of block, or positions and text drift apart.
  return 0;
}

long Length(const Blocks& blocks) {
  long n = 0;
  for (const Block& block : blocks) n += Length(block);
  return n;
}

std::wstring Text(const Paragraph& paragraph) {
  std::wstring text;
  for (const Run& run : paragraph.runs) text += run.text;
  return text;
}

namespace {
// lastMark closes the story's final paragraph: '\a' inside a cell, '\r' in the main text. A cell
// with paragraphs "a" and "b" gives "a\rb\a", and the row mark follows its last cell.
void AppendText(const Blocks& blocks, std::wstring& out, wchar_t lastMark) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    const bool last = i + 1 == blocks.size();
    if (auto p = std::get_if<Paragraph>(&block)) {
      out += Text(*p);
      out += last ? lastMark : L'\r';
    } else if (auto t = std::get_if<std::shared_ptr<Table>>(&block)) {
      for (const Row& row : (*t)->rows) {
        for (const Cell& cell : row.cells) AppendText(cell.content, out, L'\a');
        out += L'\a';
      }
    } else if (std::holds_alternative<std::shared_ptr<IndexField>>(block)) {
      out += L'\r';
    }
  }
}
}  // namespace

namespace {
// The C.UTF-8 classes, never the host's global locale.
locale_t Utf8Locale() {
  // Created once at first use and kept until the process ends, since the character functions below
  // share it.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}
}  // namespace

bool IsLetter(wchar_t c) { return iswalpha_l(c, Utf8Locale()); }
bool IsWordCharacter(wchar_t c) { return c == L'_' || iswalnum_l(c, Utf8Locale()); }
// One character folds to exactly one, so a match that ignores case is as long as the text sought,
// which Selection::Find relies on.
wchar_t FoldCase(wchar_t c) { return towlower_l(c, Utf8Locale()); }

std::wstring Text(const Blocks& blocks) {
  std::wstring out;
  AppendText(blocks, out, L'\r');
  return out;
}

}  // namespace zeqx::word

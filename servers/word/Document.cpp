// The document model's edits over character positions, and the anchors
// that move with them (rules in Document.h, positions in Story.h).
#include "servers/word/Document.h"

#include <algorithm>
#include <cstring>

#include <pugixml.hpp>

#include "platform/base/TextCodec.h"
#include "platform/base/ZipPackage.h"

namespace zeqx::word {

// Turns edits given as character positions into changes to a nested list of blocks, and keeps a
// cached length and the tracked anchors in step. An edit clamps its range, finds its paragraph
// through ParagraphAt, changes the runs or blocks in place, and then calls Moved with the change
// counted in positions from before the edit. Reads and formatting go through ForEachParagraph or
// ForEachRun and leave positions alone. Replace, Paste and AddTable look a Place up again after a
// step that may have inserted or erased blocks, since the old one may then name the wrong block.
struct Document::Place {
  // The story's own list or the content of one cell. AddTable and AddIndex compare it with the
  // story to tell whether a position lies inside a table.
  Blocks* container = nullptr;
  size_t index = 0;
  long start = 0;  // position of the paragraph's first character
  Paragraph& paragraph() const { return std::get<Paragraph>((*container)[index]); }
};

namespace {

// What a walk over a story reports for each block it meets.
struct Found {
  Blocks* container = nullptr;
  size_t index = 0;
  long start = 0;
};

bool Locate(Blocks& blocks, long base, long pos, Found* out);

// The innermost paragraph or index field at pos inside block i of blocks,
// which starts at base; a row mark counts as the mark of the row's last
// cell, and kept XML holds no position.
bool LocateInBlock(Blocks& blocks, size_t i, long base, long pos, Found* out) {
  // A table spends one position on each row mark besides its cells' content. With two empty cells
  // starting at 0, the cells hold 0 and 1 and the row mark is 2; asking for 2 matches the last
  // cell and is pulled back to 1, that cell's own mark.
  Block& block = blocks[i];
  if (auto t = std::get_if<std::shared_ptr<Table>>(&block)) {
    long at = base;
    for (Row& row : (*t)->rows) {
      for (size_t c = 0; c < row.cells.size(); ++c) {
        const long cl = Length(row.cells[c].content);
        const bool rowMark = c + 1 == row.cells.size() && pos == at + cl;
        // Cutting pos to the cell's last position makes a row mark look like the cell's final mark
        // to the nested walk.
        if (pos < at + cl || rowMark) return Locate(row.cells[c].content, at, std::min(pos, at + cl - 1), out);
        at += cl;
      }
      at += 1;
    }
    return false;
  }
  if (Length(block) == 0) return false;
  *out = {&blocks, i, base};
  return true;
}

// Walks from the start; a position past the end is the last paragraph's mark.
bool Locate(Blocks& blocks, long base, long pos, Found* out) {
  // The base passed down is the story position where this list starts, so that results from inside
  // a cell are still story positions.
  for (size_t i = 0; i < blocks.size(); ++i) {
    const long length = Length(blocks[i]);
    const bool last = i + 1 == blocks.size();
    // The last block is tried even when pos lies behind it, with pos cut to its final position. A
    // block of no length reports false and the walk goes on to the next one.
    if ((pos < base + length || last) && LocateInBlock(blocks, i, base, std::min(pos, base + length - 1), out))
      return true;
    base += length;
  }
  return false;
}

// The same from the end of a story of the given length, for positions
// near its end.
bool LocateFromEnd(Blocks& blocks, long length, long pos, Found* out) {
  long base = length;
  for (size_t i = blocks.size(); i-- > 0;) {
    base -= Length(blocks[i]);
    // Going backwards, the first block whose base is not beyond pos is the one that holds it. A
    // block of no length can share that base, but it is refused and the walk goes on.
    if (pos >= base && LocateInBlock(blocks, i, base, std::min(pos, length - 1), out)) return true;
  }
  return false;
}

// Each paragraph that [start, end) touches (a collapsed range touches the
// one it stands in), with the touched part as offsets into its text and
// whether its mark lies in the range.
template <class Blocks_, class F>
void ForEachParagraph(Blocks_& blocks, long base, long start, long end, F&& visit) {
  // A collapsed range is widened by one position to find its paragraph, but visit still gets
  // offsets made from the real end, so from equals to. Row marks belong to no paragraph: a range
  // that covers just a row mark visits nothing.
  const long reach = std::max(end, start + 1);
  for (auto& block : blocks) {
    // Measured before the visit and used afterwards to step on, so a visitor may split runs or
    // change formats but must not change how many positions the paragraph has.
    const long length = Length(block);
    if (base >= reach) return;
    if (base + length > start) {
      if (auto p = std::get_if<Paragraph>(&block)) {
        const long textEnd = base + length - 1;
        // For a paragraph "abc" at 10 and the range [11, 20), textEnd is 13, so visit gets 1, 3
        // and true: the text "bc" and the mark.
        visit(*p, std::max(start, base) - base, std::min(end, textEnd) - base, end > textEnd);
      } else if (auto t = std::get_if<std::shared_ptr<Table>>(&block)) {
        long at = base;
        for (auto& row : (*t)->rows) {
          for (auto& cell : row.cells) {
            ForEachParagraph(cell.content, at, start, end, visit);
            at += Length(cell.content);
          }
          at += 1;
        }
      }
    }
    base += length;
  }
}

// Splits the paragraph's runs so that one starts at offset; answers its index.
size_t SplitRunsAt(Paragraph& p, long offset) {
  // The text and its positions stay the same, only the run borders change. In the runs "abc",
  // "de", offset 1 gives "a", "bc", "de" and answers 1, while offset 3 splits nothing and answers
  // 1. An offset at or past the end of the text can answer the number of runs, which is valid for
  // inserting but not for reading.
  long at = 0;
  for (size_t i = 0; i < p.runs.size(); ++i) {
    const long length = Length(p.runs[i]);
    // Tested before the run's length is looked at, so that a run of no length standing at offset
    // comes after the split point.
    if (offset == at) return i;
    if (offset < at + length) {
      Run tail = p.runs[i];
      tail.text = p.runs[i].text.substr(offset - at);
      p.runs[i].text.resize(offset - at);
      p.runs.insert(p.runs.begin() + i + 1, std::move(tail));
      return i + 1;
    }
    at += length;
  }
  return p.runs.size();
}

// The formatting text typed at offset takes: the character before it,
// else the paragraph mark's.
RunFormat TypingFormat(const Paragraph& p, long offset) {
  long at = 0;
  const Run* before = nullptr;
  for (const Run& run : p.runs) {
    // A run that starts at offset is already too late. With bold "ab" before plain "cd", offset 2
    // answers bold and offset 3 plain; offset 0 answers the mark's format. Pictures and runs
    // without text are passed over, so the text before them decides.
    if (at >= offset) break;
    if (!run.text.empty() && !run.picture) before = &run;
    at += Length(run);
  }
  return before ? before->format : p.markFormat;
}

void InsertPlainText(Paragraph& p, long offset, std::wstring_view text, const RunFormat& format) {
  if (text.empty()) return;
  const size_t i = SplitRunsAt(p, offset);
  // Joining the run in front keeps typing one character at a time from leaving a run per
  // character. Runs with a picture or kept XML stay separate, because their text is tied to that
  // content.
  if (i > 0 && !p.runs[i - 1].picture && p.runs[i - 1].keptXml.empty() && p.runs[i - 1].format == format) {
    p.runs[i - 1].text.append(text);
    return;
  }
  Run run;
  run.text = std::wstring(text);
  run.format = format;
  p.runs.insert(p.runs.begin() + i, std::move(run));
}

void EraseText(Paragraph& p, long from, long to) {
  if (from >= to) return;
  // The split at from must come first: the later split at or behind it adds runs only after index
  // a, so a stays right. A run of no length at from goes with the text, one at to stays.
  const size_t a = SplitRunsAt(p, from);
  const size_t b = SplitRunsAt(p, to);
  p.runs.erase(p.runs.begin() + a, p.runs.begin() + b);
}

// Deletes [start, end) inside blocks; answers the positions removed.
long DeleteIn(Blocks& blocks, long base, long start, long end) {
  // Start positions are fixed before anything is deleted. The loop then runs backwards, so that
  // erasing or joining block k + 1 changes neither the index nor the start of the blocks still to
  // come.
  std::vector<long> starts(blocks.size());
  long at = base;
  for (size_t i = 0; i < blocks.size(); ++i) {
    starts[i] = at;
    at += Length(blocks[i]);
  }
  long removed = 0;
  for (size_t k = blocks.size(); k-- > 0;) {
    const long bs = starts[k], be = bs + Length(blocks[k]);
    if (be <= start || bs >= end || be == bs) continue;
    if (auto p = std::get_if<Paragraph>(&blocks[k])) {
      // The text part stops before the mark, which is handled below. In "abc", "def" the range [2,
      // 5) first takes "d" from the second paragraph, then "c" and the mark from the first,
      // leaving "abef" and answering 3.
      const long from = std::max(start, bs) - bs, to = std::min(end, be - 1) - bs;
      if (from < to) {
        EraseText(*p, from, to);
        removed += to - from;
      }
      // The mark goes only when a paragraph follows to take its place.
      const bool markInRange = end >= be && start < be;
      // The following paragraph has already been trimmed, as the loop runs backwards. Before a
      // table or an index field the mark stays, as it does at the end of a cell or story, so the
      // range may lose fewer positions than it spans.
      if (markInRange && k + 1 < blocks.size() && std::holds_alternative<Paragraph>(blocks[k + 1])) {
        Paragraph next = std::move(std::get<Paragraph>(blocks[k + 1]));
        Paragraph& self = std::get<Paragraph>(blocks[k]);
        self.runs.insert(self.runs.end(), std::make_move_iterator(next.runs.begin()),
                         std::make_move_iterator(next.runs.end()));
        blocks.erase(blocks.begin() + k + 1);
        removed += 1;
      }
    } else if (auto t = std::get_if<std::shared_ptr<Table>>(&blocks[k])) {
      // A table goes whole only when another block follows it, so the list never loses its last
      // block this way. Otherwise its cells are emptied one by one and its row marks stay. Once it
      // is gone, the paragraphs on both sides of it can join when the mark between them is in the
      // range.
      if (start <= bs && end >= be && k + 1 < blocks.size()) {
        removed += be - bs;
        blocks.erase(blocks.begin() + k);
        continue;
      }
      long cellAt = bs;
      for (Row& row : (*t)->rows) {
        for (Cell& cell : row.cells) {
          // Taken before the deletion, because start and end count positions from before it.
          const long cl = Length(cell.content);
          removed += DeleteIn(cell.content, cellAt, start, end);
          cellAt += cl;
        }
        cellAt += 1;
      }
    } else if (std::holds_alternative<std::shared_ptr<IndexField>>(blocks[k])) {
      // An index field is a single position, so it is either covered whole or not touched.
      if (start <= bs && end >= be) {
        removed += 1;
        blocks.erase(blocks.begin() + k);
      }
    }
  }
  return removed;
}

void CopyIn(const Blocks& blocks, long base, long start, long end, Fragment& out) {
  for (const Block& block : blocks) {
    const long length = Length(block), bs = base;
    // Stepped on before the checks below, since several of them leave the loop body early.
    base += length;
    if (bs + length <= start || bs >= end || length == 0) continue;
    if (auto p = std::get_if<Paragraph>(&block)) {
      Paragraph copy = *p;
      const long from = std::max(start, bs) - bs, to = std::min(end, bs + length - 1) - bs;
      // The tail is cut before the head so that from still counts from the paragraph's own start.
      // Copying [1, 3) of "hello" removes [3, 5), then [0, 1), and leaves "el".
      EraseText(copy, to, length - 1);
      EraseText(copy, 0, from);
      out.blocks.push_back(std::move(copy));
      // Set again for each block copied, so the last one decides whether the fragment ends with a
      // mark.
      out.endsInParagraph = end >= bs + length;
    } else if (auto t = std::get_if<std::shared_ptr<Table>>(&block)) {
      // A table held whole is cloned, because copying the block alone would copy a shared pointer
      // to the document's own table. One held in part gives just the paragraphs its cells
      // contribute, without rows or cells.
      if (start <= bs && end >= bs + length) {
        out.blocks.push_back(CloneBlocks(Blocks{block})[0]);
        out.endsInParagraph = true;
        continue;
      }
      long at = bs;
      for (const Row& row : (*t)->rows) {
        for (const Cell& cell : row.cells) {
          CopyIn(cell.content, at, start, end, out);
          at += Length(cell.content);
        }
        at += 1;
      }
    } else if (start <= bs && end >= bs + length) {
      out.blocks.push_back(CloneBlocks(Blocks{block})[0]);
      out.endsInParagraph = true;
    }
  }
}

// Where an inner section break lies in kept paragraph properties: the
// break belongs to one paragraph mark, which a split leaves with one of the
// two halves, and which clearing the formatting keeps.
std::pair<size_t, size_t> SectionBreakIn(const std::string& xml) {
  const size_t at = xml.find("<w:sectPr");
  // With no break the answer is an empty range at the end of the text, so the callers below erase
  // or take nothing without a check of their own.
  if (at == std::string::npos) return {xml.size(), xml.size()};
  const size_t close = xml.find("</w:sectPr>", at);
  // Eleven is the length of the closing tag; a break without one ends with the two characters of
  // its self-closing tag.
  return {at, close != std::string::npos ? close + 11 : xml.find("/>", at) + 2};
}

std::string WithoutSectionBreak(std::string xml) {
  const auto [at, end] = SectionBreakIn(xml);
  return xml.erase(at, end - at);
}

std::string SectionBreakOnly(const std::string& xml) {
  const auto [at, end] = SectionBreakIn(xml);
  return xml.substr(at, end - at);
}

// A paragraph begun at the end of p: the style's next style when it names
// another one (a heading is followed by body text), else p's formatting.
Paragraph FollowingParagraph(const Paragraph& p, bool atEnd, const StyleSheet& styles) {
  // Takes copies of the formats before the caller strips a section break from either half, so the
  // copy may still contain one.
  Paragraph next;
  next.format = p.format;
  next.markFormat = p.markFormat;
  if (atEnd) {
    const Style* style = styles.FindById(p.format.styleId);
    if (style && !style->next.empty() && style->next != style->id) {
      next.format = ParagraphFormat{};
      // Normal is stored as an empty style id, so paragraphs that name it and paragraphs that name
      // no style compare alike.
      next.format.styleId = style->next == L"Normal" ? L"" : style->next;
      next.markFormat = RunFormat{};
    }
  }
  return next;
}

// Kept XML that refers to relationships of its own package would point at
// nothing in another one.
bool RefersToRelationships(const std::string& xml) { return xml.find(" r:") != std::string::npos; }

// The text a hyperlink shows, kept when its link cannot come along.
std::wstring HyperlinkText(const std::string& xml) {
  if (xml.compare(0, 12, "<w:hyperlink") != 0) return std::wstring();
  pugi::xml_document doc;
  // Without the whitespace option pugixml drops text made only of blanks, and a lone space between
  // two words of the link would be lost.
  doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  std::wstring text;
  pugi::xpath_node_set nodes = doc.select_nodes(".//w:t | .//w:tab");
  // An XPath node set comes in no promised order; sorting puts texts and tabs back in document
  // order.
  nodes.sort();
  for (pugi::xpath_node n : nodes)
    text += std::strcmp(n.node().name(), "w:tab") == 0 ? std::wstring(L"\t") : Utf8ToWide(n.node().text().get());
  return text;
}

void DropForeignReferences(Blocks& blocks) {
  // Works in place, so the caller passes a clone. Blocks of kept XML with references go whole;
  // among runs, a hyperlink leaves its text with default formatting, and other runs with
  // references go.
  blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                              [](const Block& b) {
                                auto k = std::get_if<KeptBlock>(&b);
                                return k && RefersToRelationships(k->xml);
                              }),
               blocks.end());
  for (Block& block : blocks) {
    if (auto p = std::get_if<Paragraph>(&block)) {
      std::vector<Run> runs;
      for (Run& run : p->runs) {
        if (!RefersToRelationships(run.keptXml)) {
          runs.push_back(std::move(run));
        } else if (std::wstring text = HyperlinkText(run.keptXml); !text.empty()) {
          runs.push_back(Run{std::move(text), RunFormat{}, nullptr, {}, {}});
        }
      }
      p->runs = std::move(runs);
    } else if (auto t = std::get_if<std::shared_ptr<Table>>(&block)) {
      for (Row& row : (*t)->rows)
        for (Cell& cell : row.cells) DropForeignReferences(cell.content);
    }
  }
}

template <class Blocks_, class F>
void ForEachRun(Blocks_& blocks, F&& visit) {
  // A true answer from visit ends only the list being walked. Inside a cell that is the cell's own
  // list, and the walk then goes on with the next cell, so a visitor that wants to stop for good
  // must remember it itself.
  for (auto& block : blocks) {
    if (auto p = std::get_if<Paragraph>(&block)) {
      for (size_t i = 0; i < p->runs.size(); ++i)
        if (visit(*p, i)) return;
    } else if (auto t = std::get_if<std::shared_ptr<Table>>(&block)) {
      for (auto& row : (*t)->rows)
        for (auto& cell : row.cells) ForEachRun(cell.content, visit);
    }
  }
}

}  // namespace

Document::Document() : m_story(NewStory()), m_styles(StyleSheet::BuiltIn()) {}
Document::~Document() = default;

long Document::Length() const {
  // A negative value means unknown. Moved keeps a known value up to date, so a full count is
  // needed only after MutableStory or on first use.
  if (m_length < 0) m_length = zeqx::word::Length(m_story);
  return m_length;
}

std::wstring Document::Text(long start, long end) const {
  // Builds the text of the whole story before cutting out the range, so even a short range costs
  // as much as the story is long.
  const std::wstring all = zeqx::word::Text(m_story);
  start = std::clamp(start, 0L, static_cast<long>(all.size()));
  end = std::clamp(end, start, static_cast<long>(all.size()));
  return all.substr(start, end - start);
}

AnchorPtr Document::Track(long start, long end) {
  const long n = Length();
  auto anchor = std::make_shared<Anchor>();
  anchor->start = std::clamp(start, 0L, n);
  anchor->end = std::clamp(end, anchor->start, n);
  // The document keeps weak pointers, so an anchor lives only as long as its holders, the bookmark
  // map among them. The dropped ones are cleared here, which stops the list growing with each
  // anchor ever made.
  m_anchors.erase(std::remove_if(m_anchors.begin(), m_anchors.end(), [](const auto& w) { return w.expired(); }),
                  m_anchors.end());
  m_anchors.push_back(anchor);
  return anchor;
}

// Called after the story has changed, with positions as they were before. Replacing [5, 10) by
// three characters gives e = 10 and d = -2: an anchor 5..10 becomes 5..8, one inside at 7..8 also
// becomes 5..8, and 12..15 becomes 10..13.
void Document::Moved(long at, long removed, long inserted) {
  if (m_length >= 0) m_length += inserted - removed;
  const long e = at + removed, d = inserted - removed;
  auto move = [&](Anchor& a) {
    const long s0 = a.start, e0 = a.end;
    // The test against at comes first, so for a plain insertion, where e equals at, a position
    // exactly at the insertion point stays.
    a.start = s0 <= at ? s0 : s0 >= e ? s0 + d : at;
    a.end = e0 <= at ? e0 : e0 >= e ? e0 + d : at + inserted;
    if (a.end < a.start) a.end = a.start;
  };
  for (auto& weak : m_anchors)
    if (auto a = weak.lock()) move(*a);
}

Document::Place Document::ParagraphAt(long pos) {
  Found f;
  const long n = Length();
  // Needs a story with at least one mark, or the upper bound would lie below the lower one.
  pos = std::clamp(pos, 0L, n - 1);
  // Starts from the nearer end, so typing at the end of a long story looks at few blocks. The
  // known length makes the backward walk possible.
  if (pos > n / 2)
    LocateFromEnd(m_story, n, pos, &f);
  else
    Locate(m_story, 0, pos, &f);
  if (!std::holds_alternative<Paragraph>((*f.container)[f.index])) {
    // An index field holds no text: typing at it goes into a new paragraph before it.
    f.container->insert(f.container->begin() + f.index, Paragraph{});
    Moved(f.start, 0, 1);
  }
  return Place{f.container, f.index, f.start};
}

long Document::Replace(long start, long end, std::wstring_view text) {
  const long n = Length();
  start = std::clamp(start, 0L, n - 1);
  end = std::clamp(end, start, n - 1);
  // The range stays inside the container (cell or story) of its start.
  Place place = ParagraphAt(start);
  // Counts from the start's paragraph to the end of its cell or story and leaves out the final
  // mark. In a cell with the text "abc" at 10 this is 13, so a range reaching into later cells is
  // cut there.
  const long containerEnd = place.start + [&] {
    long rest = 0;
    for (size_t i = place.index; i < place.container->size(); ++i) rest += zeqx::word::Length((*place.container)[i]);
    return rest;
  }() - 1;
  end = std::min(end, containerEnd);
  long removed = 0;
  if (end > start) {
    removed = DeleteIn(m_story, 0, start, end);
    m_length = Length() - removed;  // known: ParagraphAt asked for it
    // Looked up again because the deletion may have joined or erased blocks.
    place = ParagraphAt(start);
  }

  long offset = start - place.start;
  // Read once, after the deletion and before the loop: the new text follows what stands before it,
  // and text behind a paragraph break keeps the same format.
  RunFormat format = TypingFormat(place.paragraph(), offset);
  long inserted = 0;
  size_t i = 0;
  // The comparison includes the end so that empty text, or text ending in a break, gets one more
  // pass that inserts nothing and leaves through the break below.
  while (i <= text.size()) {
    size_t stop = text.find_first_of(L"\r\n", i);
    if (stop == std::wstring_view::npos) stop = text.size();
    InsertPlainText(place.paragraph(), offset, text.substr(i, stop - i), format);
    inserted += static_cast<long>(stop - i);
    offset += static_cast<long>(stop - i);
    if (stop == text.size()) break;
    // A paragraph break: the rest of the paragraph moves to a new one.
    Paragraph& p = place.paragraph();
    // True for an empty paragraph too, so a break typed there also takes the next style.
    const bool atEnd = offset == zeqx::word::Length(p) - 1;
    // Made before either half loses its section break: when the paragraph is split in the middle,
    // the second half has to carry the break along with the original mark.
    Paragraph next = FollowingParagraph(p, atEnd, m_styles);
    // The split one's mark, and with it a section break, stays at the end.
    if (atEnd)
      next.format.keptXml = WithoutSectionBreak(next.format.keptXml);
    else
      p.format.keptXml = WithoutSectionBreak(p.format.keptXml);
    const size_t split = SplitRunsAt(p, offset);
    next.runs.assign(std::make_move_iterator(p.runs.begin() + split), std::make_move_iterator(p.runs.end()));
    p.runs.erase(p.runs.begin() + split, p.runs.end());
    // This insertion can move the blocks in memory, so p must not be used after it; place is
    // stepped on to the new paragraph instead.
    place.container->insert(place.container->begin() + place.index + 1, std::move(next));
    ++place.index;
    place.start += offset + 1;
    offset = 0;
    // A break counts as one position, even when written as two characters: "ab\r\ncd" answers 5.
    inserted += 1;
    i = stop + (text.compare(stop, 2, L"\r\n") == 0 ? 2 : 1);
  }
  // Moved applies the whole change, the deletion counted above included.
  m_length = Length() + removed;
  Moved(start, removed, inserted);
  return inserted;
}

long Document::Delete(long start, long end) {
  const long n = Length();
  start = std::clamp(start, 0L, n);
  end = std::clamp(end, start, n);
  const long removed = DeleteIn(m_story, 0, start, end);
  // Marks that could not be deleted count as inserted again. If 4 of 6 positions went, Moved is
  // told 6 removed and 2 inserted, so anchors behind the range move back by 4.
  Moved(start, end - start, end - start - removed);
  return removed;
}

long Document::DeleteUnits(Anchor& range, int unit, long count) {
  if (unit != 1) return -1;
  const long start = range.start;
  long answer = 0;
  if (range.end > start) {
    Delete(start, range.end);
    answer = 1;
  } else if (count > 0) {
    // Stops before the story's last mark, so deleting forward at the very end answers 0.
    answer = Delete(start, std::min(start + count, StoryEnd()));
  } else if (count < 0) {
    answer = Delete(std::max(0L, start + count), start);
  }
  // Relies on range being tracked by this document: after a backward deletion, it is Moved that
  // brings range.start back to the deletion's start.
  range.end = range.start;
  return answer;
}

void Document::InsertPageBreak(long pos) { Replace(pos, pos, L"\f"); }

Fragment Document::Copy(long start, long end) const {
  Fragment out;
  if (end > start) CopyIn(m_story, 0, start, end, out);
  return out;
}

long Document::Paste(long start, long end, const Fragment& fragment) {
  if (fragment.blocks.empty()) return Replace(start, end, L"");
  Replace(start, end, L"");
  // The deletion may have shortened the story, so start is clamped again before it is looked up.
  start = std::clamp(start, 0L, Length() - 1);
  Place place = ParagraphAt(start);
  Paragraph& target = place.paragraph();
  const long oldLength = zeqx::word::Length(target);
  const long offset = start - place.start;

  // The target is copied into a half before and a half after start, and the pasted blocks are
  // built around them before the original is replaced.
  Paragraph before = target, after = target;
  before.format.keptXml = WithoutSectionBreak(before.format.keptXml);  // the mark stays with after
  EraseText(before, offset, oldLength - 1);
  EraseText(after, 0, offset);
  Blocks blocks = CloneBlocks(fragment.blocks);
  if (auto first = std::get_if<Paragraph>(&blocks.front())) {
    // The text in front keeps its paragraph's formatting; at the start of a paragraph the
    // fragment's own formatting holds.
    if (!before.runs.empty()) first->format = before.format;
    first->runs.insert(first->runs.begin(), before.runs.begin(), before.runs.end());
  } else if (!before.runs.empty()) {
    // A table or field cannot take text in, so the text in front becomes a paragraph of its own.
    blocks.insert(blocks.begin(), std::move(before));
  }
  // Fetched only now, since the insertion above may have moved the blocks.
  auto last = std::get_if<Paragraph>(&blocks.back());
  if (last && !fragment.endsInParagraph) {
    last->runs.insert(last->runs.end(), after.runs.begin(), after.runs.end());
    last->format = after.format;
  } else {
    blocks.push_back(std::move(after));
  }
  // The target is replaced whole, so its old length is taken off. Pasting "X" at 1 into "ab" makes
  // "aXb" and answers 1; if the fragment ends with its mark, "aX" and "b" result and the answer is
  // 2.
  const long inserted = zeqx::word::Length(blocks) - oldLength;
  place.container->erase(place.container->begin() + place.index);
  place.container->insert(place.container->begin() + place.index, std::make_move_iterator(blocks.begin()),
                          std::make_move_iterator(blocks.end()));
  Moved(start, 0, inserted);
  return inserted;
}

RunFormat Document::FormatAt(long start, long end) const {
  RunFormat found;
  bool done = false;
  ForEachParagraph(m_story, 0, start, std::max(end, start), [&](const Paragraph& p, long from, long, bool) {
    // Returning does not end the walk, so the flag makes later paragraphs count for nothing.
    if (done) return;
    done = true;
    long at = 0;
    for (const Run& run : p.runs) {
      if (from < at + zeqx::word::Length(run) && end > start) {
        found = run.format;
        return;
      }
      at += zeqx::word::Length(run);
    }
    // Reached for a collapsed range and for one that starts on the mark: the answer is the format
    // that text typed there would take.
    found = TypingFormat(p, from);
  });
  return found;
}

void Document::ApplyFont(long start, long end, const FontChange& change) {
  ForEachParagraph(m_story, 0, start, end, [&](Paragraph& p, long from, long to, bool mark) {
    if (start == end) {
      // A collapsed range in a paragraph that has runs changes nothing.
      if (p.runs.empty()) change.ApplyTo(p.markFormat);
      return;
    }
    // Splitting at both ends keeps the change off the neighbours: [2, 4) in "abcdef" becomes "ab",
    // "cd", "ef", and only the middle run changes.
    const size_t a = SplitRunsAt(p, from), b = SplitRunsAt(p, to);
    for (size_t i = a; i < b; ++i) change.ApplyTo(p.runs[i].format);
    if (mark) change.ApplyTo(p.markFormat);
  });
}

ParagraphFormat Document::ParagraphFormatAt(long pos) const {
  ParagraphFormat found;
  bool done = false;
  ForEachParagraph(m_story, 0, pos, pos, [&](const Paragraph& p, long, long, bool) {
    if (!done) found = p.format;
    done = true;
  });
  return found;
}

void Document::ApplyParagraph(long start, long end, const ParagraphChange& change) {
  ForEachParagraph(m_story, 0, start, end, [&](Paragraph& p, long, long, bool) { change.ApplyTo(p.format); });
}

int Document::ParagraphCount(long start, long end) const {
  int n = 0;
  ForEachParagraph(m_story, 0, start, end, [&](const Paragraph&, long, long, bool) { ++n; });
  return n;
}

bool Document::ApplyStyle(long start, long end, const std::wstring& name) {
  const Style* style = m_styles.FindByName(name);
  if (!style || style->type == StyleType::Table || style->type == StyleType::Numbering) return false;
  const std::wstring id = style->id == L"Normal" ? L"" : style->id;
  if (style->type == StyleType::Paragraph) {
    // A paragraph style goes to the whole paragraph, even when the range touches only part of its
    // text.
    ForEachParagraph(m_story, 0, start, end, [&](Paragraph& p, long, long, bool) { p.format.styleId = id; });
    return true;
  }
  ForEachParagraph(m_story, 0, start, end, [&](Paragraph& p, long from, long to, bool) {
    if (start == end) {
      p.markFormat.styleId = id;
      return;
    }
    const size_t a = SplitRunsAt(p, from), b = SplitRunsAt(p, to);
    for (size_t i = a; i < b; ++i) p.runs[i].format.styleId = id;
  });
  return true;
}

void Document::ClearFormatting(long start, long end) {
  ForEachParagraph(m_story, 0, start, end, [&](Paragraph& p, long from, long to, bool mark) {
    // Direct formatting goes, a section break stays.
    std::string kept = SectionBreakOnly(p.format.keptXml);
    p.format = ParagraphFormat{};
    p.format.keptXml = std::move(kept);
    if (start == end || mark) p.markFormat = RunFormat{};
    const size_t a = SplitRunsAt(p, from), b = SplitRunsAt(p, to);
    for (size_t i = a; i < b; ++i) p.runs[i].format = RunFormat{};
  });
}

std::vector<std::wstring> Document::BookmarkNames(bool includeHidden) const {
  std::vector<std::wstring> names;
  // The order is the map's, which compares names by character code, so upper and lower case count
  // as different.
  for (const auto& [name, anchor] : m_bookmarks)
    if (includeHidden || name.empty() || name[0] != L'_') names.push_back(name);
  return names;
}

AnchorPtr Document::Bookmark(const std::wstring& name) const {
  auto it = m_bookmarks.find(name);
  return it == m_bookmarks.end() ? nullptr : it->second;
}

bool Document::AddBookmark(const std::wstring& name, long start, long end) {
  if (name.empty() || name.size() > 40 || !IsLetter(name[0])) return false;
  for (wchar_t c : name)
    if (!IsWordCharacter(c)) return false;
  PutBookmark(name, start, end);
  return true;
}

void Document::PutBookmark(const std::wstring& name, long start, long end) {
  // A name already in use gets a new anchor; someone still holding the old one keeps a range that
  // moves but is no longer the bookmark.
  m_bookmarks[name] = Track(start, end);
  ++m_bookmarkGeneration;
}

bool Document::RemoveBookmark(const std::wstring& name) {
  // Raised even when no bookmark has the name, so a new number does not prove that the list
  // changed.
  ++m_bookmarkGeneration;
  return m_bookmarks.erase(name) > 0;
}

std::vector<std::shared_ptr<Table>> Document::Tables() const {
  std::vector<std::shared_ptr<Table>> out;
  for (const Block& block : m_story)
    if (auto t = std::get_if<std::shared_ptr<Table>>(&block)) out.push_back(*t);
  return out;
}

std::shared_ptr<Table> Document::AddTable(long start, long end, int rows, int columns, std::wstring* error) {
  // Checked before any edit, so counts out of range leave the text as it was.
  if (rows < 1 || columns < 1 || columns > 63 || rows > 32767) {
    if (error) *error = L"The number of rows or columns is out of range.";
    return nullptr;
  }
  Replace(start, end, L"");
  start = std::clamp(start, 0L, Length() - 1);
  Place place = ParagraphAt(start);
  if (place.container != &m_story) {
    if (error) *error = L"A table cannot be added inside a table.";
    return nullptr;
  }
  const long offset = start - place.start;
  if (offset > 0) Replace(start, start, L"\r");  // the table goes before the rest of the paragraph
  // Splitting "abcd" at 2 gives "ab" and "cd", and the rest starts at 3, one past the new mark.
  // The table goes in front of that paragraph, so a paragraph follows it even when the split was
  // at the end of the text.
  place = ParagraphAt(offset > 0 ? start + 1 : start);
  auto table = std::make_shared<Table>(Table::Make(rows, columns, m_section.page.TextWidth()));
  table->styleId = m_styles.IdOf(L"Table Grid");
  m_story.insert(m_story.begin() + place.index, table);
  const long at = offset > 0 ? start + 1 : start;
  Moved(at, 0, zeqx::word::Length(m_story[place.index]));
  return table;
}

long Document::TableStart(const Table& table) const {
  long at = 0;
  for (const Block& block : m_story) {
    // Compares addresses, not content, and looks only at the story's own blocks.
    if (auto t = std::get_if<std::shared_ptr<Table>>(&block); t && t->get() == &table) return at;
    at += zeqx::word::Length(block);
  }
  return -1;
}

bool Document::CellRange(const Table& table, int row, int column, long* start, long* end) const {
  long at = TableStart(table);
  if (at < 0 || !table.CellAt(row, column)) return false;
  // Rows and columns count from 1. In a table at 10 with two rows of two empty cells, the first
  // row holds 10 and 11 and its mark 12, so cell (2, 1) answers 13 for both start and end.
  for (int r = 1; r <= table.RowCount(); ++r) {
    const Row& each = table.rows[r - 1];
    for (size_t c = 0; c < each.cells.size(); ++c) {
      const long length = zeqx::word::Length(each.cells[c].content);
      if (r == row && static_cast<int>(c) + 1 == column) {
        *start = at;
        *end = at + length - 1;
        return true;
      }
      at += length;
    }
    at += 1;
  }
  return false;
}

bool Document::MergeCells(Table& table, int row1, int column1, int row2, int column2, std::wstring* error) {
  // Both values are taken before the merge, as Moved needs the old length. A refused merge leaves
  // the anchors alone.
  const long at = TableStart(table), before = zeqx::word::Length(table);
  if (!table.Merge(row1, column1, row2, column2, error)) return false;
  if (at >= 0) Moved(at, before, zeqx::word::Length(table));
  return true;
}

bool Document::SplitCell(Table& table, int row, int column, int rows, int columns, std::wstring* error) {
  // As with a merge, the whole table counts as replaced: an anchor's end inside it moves to the
  // table's new end.
  const long at = TableStart(table), before = zeqx::word::Length(table);
  if (!table.Split(row, column, rows, columns, error)) return false;
  if (at >= 0) Moved(at, before, zeqx::word::Length(table));
  return true;
}

std::vector<std::shared_ptr<Picture>> Document::InlinePictures(long start, long end) const {
  std::vector<std::shared_ptr<Picture>> out;
  if (end <= start) return out;
  ForEachParagraph(m_story, 0, start, end, [&](const Paragraph& p, long from, long to, bool) {
    long at = 0;
    for (const Run& run : p.runs) {
      // A picture counts when its own position lies in the range; from and to are offsets in the
      // same paragraph as at.
      if (run.picture && at >= from && at < to) out.push_back(run.picture);
      at += zeqx::word::Length(run);
    }
  });
  return out;
}

long Document::InsertRun(long pos, Run run) {
  Place place = ParagraphAt(pos);
  Paragraph& p = place.paragraph();
  // Measured first, because the run is moved away by the insertion.
  const long length = zeqx::word::Length(run);
  p.runs.insert(p.runs.begin() + SplitRunsAt(p, pos - place.start), std::move(run));
  Moved(pos, 0, length);
  return length;
}

std::shared_ptr<Picture> Document::AddPicture(const std::string& path, long start, long end, std::wstring* error) {
  auto picture = std::make_shared<Picture>();
  // Loaded before the range is replaced, so a file that cannot be read leaves the text as it was.
  if (!LoadPicture(path, picture.get(), error)) return nullptr;
  // Counted over the whole story, tables included, before the range is replaced: with two inline
  // pictures there, the new one is "Picture 3".
  picture->name = L"Picture " + std::to_wstring(InlinePictures(0, Length()).size() + 1);
  Replace(start, end, L"");
  start = std::clamp(start, 0L, Length() - 1);
  Run run;
  // One character stands for the picture, so it takes up one position.
  run.text = L"\x01";
  run.picture = picture;
  run.format = FormatAt(start, start);
  InsertRun(start, std::move(run));
  return picture;
}

std::vector<ShapeRef> Document::Shapes() const {
  std::vector<ShapeRef> out;
  ForEachRun(m_story, [&](const Paragraph& p, size_t i) {
    if (!p.runs[i].shapeName.empty()) out.push_back({p.runs[i].shapeName});
    return false;
  });
  return out;
}

bool Document::DeleteShape(const std::wstring& name) {
  bool done = false;
  ForEachRun(m_story, [&](Paragraph& p, size_t i) {
    // Once a shape is gone, this answers true at the first run of each later list, so a second
    // shape of the same name stays.
    if (done || p.runs[i].shapeName != name) return done;
    p.runs.erase(p.runs.begin() + i);
    return done = true;
  });
  return done;
}

std::shared_ptr<IndexField> Document::AddIndex(Anchor& at, const std::wstring& instruction) {
  Replace(at.start, at.end, L"");
  long pos = std::clamp(at.start, 0L, Length() - 1);
  Place place = ParagraphAt(pos);
  if (place.container != &m_story) {
    // An index in a table goes before the table, as Word places it.
    long top = 0;
    size_t index = 0;
    // Finds the story block that contains pos, the outer table, however deep the cell lies.
    for (; index < m_story.size(); ++index) {
      const long length = zeqx::word::Length(m_story[index]);
      if (pos < top + length) break;
      top += length;
    }
    pos = top;
    place = Place{&m_story, index, top};
  } else if (pos > place.start) {
    // As for a table, text in front of the position is split off, and the field goes before the
    // paragraph that starts one position later.
    Replace(pos, pos, L"\r");
    ++pos;
    place = ParagraphAt(pos);
  }
  auto field = std::make_shared<IndexField>();
  field->instruction = instruction;
  m_story.insert(m_story.begin() + place.index, field);
  Moved(pos, 0, 1);
  // Moved leaves a position at the insertion point where it is, so the anchor is set behind the
  // field by hand; the next index added with it then follows this one.
  at.start = at.end = pos + 1;
  return field;
}

std::vector<std::shared_ptr<IndexField>> Document::Indexes(bool tablesOfFigures) const {
  std::vector<std::shared_ptr<IndexField>> out;
  for (const Block& block : m_story)
    if (auto f = std::get_if<std::shared_ptr<IndexField>>(&block); f && (*f)->isTableOfFigures() == tablesOfFigures)
      out.push_back(*f);
  return out;
}

long Document::InsertDocument(long pos, const Document& other) {
  for (const Style& style : other.m_styles.Styles())
    if (!m_styles.FindById(style.id)) m_styles.Put(style);
  Fragment fragment;
  // Cloned first, because dropping references changes the blocks and must not reach the other
  // document.
  fragment.blocks = CloneBlocks(other.m_story);
  DropForeignReferences(fragment.blocks);
  // The other story's last mark is not inserted: its last paragraph joins
  // the text after pos, as Word inserts a file.
  fragment.endsInParagraph = false;
  return Paste(pos, pos, fragment);
}

}  // namespace zeqx::word

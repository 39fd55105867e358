// A Word document in memory: its story, styles, bookmarks, section, and
// the edits that the automation objects make through character positions.
//
// Ranges that outlive an edit are Anchors, which the document moves on
// every edit (see Story.h for what a position counts):
//   - inserting n characters at p moves every position after p by n; a
//     position at p stays, so text typed at an anchor's start goes inside
//     it and text typed at its end stays outside;
//   - deleting [s, e) moves positions in it to s and those after it back;
//   - replacing [s, e) (Range.Text puts) is a delete then an insert, except
//     that an anchor that covered the whole replaced text covers the new
//     text (a bookmark keeps its content when its text is set);
//   - a change to a table (merge, split) is a replacement of the whole
//     table: positions after it move by the change of its length, an
//     anchor's start inside it goes to its start and an end to its end.
// Positions handed in are clamped to 0..Length().
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "servers/word/Fields.h"
#include "servers/word/Section.h"
#include "servers/word/Story.h"
#include "servers/word/Styles.h"
#include "servers/word/Tables.h"

namespace zeqx {
class ZipPackage;
}

namespace zeqx::word {

struct Anchor {
  long start = 0;
  long end = 0;
};
using AnchorPtr = std::shared_ptr<Anchor>;

// Part of a story taken by Range.Copy, pasted by Selection.Paste.
struct Fragment {
  Blocks blocks;
  bool endsInParagraph = false;  // the copy took its last paragraph's mark
};

// An anchored (floating) shape kept from a file: Shapes.Item by name.
struct ShapeRef {
  std::wstring name;
};

class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // ---- the whole story
  long Length() const;                   // the position after the last mark
  long StoryEnd() const { return Length() - 1; }  // before the last mark (EndKey)
  std::wstring Text(long start, long end) const;  // one character per position
  const Blocks& Story() const { return m_story; }

  // ---- anchors: ranges that move with edits
  AnchorPtr Track(long start, long end);

  // ---- editing
  // Replaces [start, end) with text: '\r', '\n' and "\r\n" end a
  // paragraph (a new one takes the style's next style at a paragraph's
  // end, else the split one's formatting), '\f' is a page break, '\t' and
  // '\v' are kept. The new text takes the formatting of the character
  // before it in its paragraph, else of the paragraph mark. Answers the
  // length of the inserted text. In a table the replaced range is cut to
  // the cell of start (a cell's marks are never deleted).
  long Replace(long start, long end, std::wstring_view text);
  // Deletes [start, end); marks of cells and rows stay, a table wholly
  // inside goes, two paragraphs joined by a deleted mark become one (the
  // first one's formatting). Answers the characters deleted.
  long Delete(long start, long end);
  // Range.Delete / Selection.Delete(unit, count): a range is deleted whole
  // (answers 1, the range counted as one unit); a collapsed one deletes
  // count characters after it (count < 0: before it) and answers how many
  // went. The range ends collapsed at its start. -1 for a unit other than
  // characters (1).
  long DeleteUnits(Anchor& range, int unit, long count);
  // A page break character at pos.
  void InsertPageBreak(long pos);
  Fragment Copy(long start, long end) const;
  // Inserts the fragment at pos (replacing [pos, end) first); answers the
  // length inserted.
  long Paste(long start, long end, const Fragment& fragment);

  // ---- formatting of ranges
  // The formatting of the first character of [start, end), or of the
  // paragraph mark there for a collapsed range.
  RunFormat FormatAt(long start, long end) const;
  // A collapsed range in an empty paragraph formats its mark (what typing
  // there takes); otherwise every run in the range (split at its ends).
  void ApplyFont(long start, long end, const FontChange& change);
  ParagraphFormat ParagraphFormatAt(long pos) const;
  void ApplyParagraph(long start, long end, const ParagraphChange& change);
  int ParagraphCount(long start, long end) const;  // paragraphs the range touches
  // Paragraph style by English or local name (see StyleSheet::FindByName)
  // to the paragraphs of the range; a character style to its runs. False
  // when no style has that name.
  bool ApplyStyle(long start, long end, const std::wstring& name);
  // Selection.ClearFormatting: the paragraphs back to Normal with no
  // direct formatting, the runs (or the mark) to no direct formatting.
  void ClearFormatting(long start, long end);

  StyleSheet& Styles() { return m_styles; }
  const StyleSheet& Styles() const { return m_styles; }

  // ---- bookmarks, by exact name, in name order as Word lists them;
  // hidden ones (a name starting with '_', as Word's "_Toc..." and
  // "_GoBack") only when asked for, as Word's Bookmarks.ShowHidden.
  std::vector<std::wstring> BookmarkNames(bool includeHidden = false) const;
  // Changes whenever a bookmark is added or removed, so that a caller that
  // walks the bookmarks by index can keep the list between calls.
  unsigned long BookmarkGeneration() const noexcept { return m_bookmarkGeneration; }
  AnchorPtr Bookmark(const std::wstring& name) const;  // NULL when absent
  // Adds or moves a bookmark; false for a name Word refuses (empty, not
  // starting with a letter, longer than 40, or with a blank or punctuation
  // other than '_').
  bool AddBookmark(const std::wstring& name, long start, long end);
  bool RemoveBookmark(const std::wstring& name);
  // A bookmark as a file holds it, name unchecked (Word's hidden "_Toc..."
  // and "_GoBack" ones).
  void PutBookmark(const std::wstring& name, long start, long end);

  // ---- tables (top-level, in story order)
  std::vector<std::shared_ptr<Table>> Tables() const;
  // A rows x columns table at the range (Tables.Add): the range's text is
  // replaced; a paragraph with text around pos is split, and the table goes
  // before the paragraph that then starts at pos. NULL with a description
  // for counts below 1 or above 63 columns / 32767 rows, or a range
  // inside a table.
  std::shared_ptr<Table> AddTable(long start, long end, int rows, int columns, std::wstring* error);
  long TableStart(const Table& table) const;  // -1 when not in the story
  // The content of a cell: from its first character to its cell mark
  // (excluded). False when the table or cell is not there.
  bool CellRange(const Table& table, int row, int column, long* start, long* end) const;
  // Table::Merge/Split run through here, so that anchors move.
  bool MergeCells(Table& table, int row1, int column1, int row2, int column2, std::wstring* error);
  bool SplitCell(Table& table, int row, int column, int rows, int columns, std::wstring* error);

  // ---- pictures
  // The inline pictures whose character lies in [start, end), in order.
  std::vector<std::shared_ptr<Picture>> InlinePictures(long start, long end) const;
  // InlineShapes.AddPicture: the picture replaces [start, end) (a collapsed
  // range inserts it at start). NULL with a description when the file is
  // not an image that the model reads.
  std::shared_ptr<Picture> AddPicture(const std::string& path, long start, long end, std::wstring* error);

  // ---- anchored shapes kept from a file or template
  std::vector<ShapeRef> Shapes() const;
  bool DeleteShape(const std::wstring& name);  // false when no shape has the name

  // ---- index fields: both kinds added at one range stay, in the order
  // added: the field goes at the anchor, which is then moved behind it.
  std::shared_ptr<IndexField> AddIndex(Anchor& at, const std::wstring& instruction);
  std::vector<std::shared_ptr<IndexField>> Indexes(bool tablesOfFigures) const;

  // ---- section
  Section& GetSection() { return m_section; }
  const Section& GetSection() const { return m_section; }

  // ---- the file the document came from (what was read and not modelled)
  // Parts of the package read, written back except those the writer makes.
  std::unique_ptr<ZipPackage>& KeptPackage() { return m_package; }
  const ZipPackage* KeptPackage() const { return m_package.get(); }
  // The w:document element's attributes of the file read: the namespace
  // declarations that kept XML relies on.
  std::vector<std::pair<std::string, std::string>> keptRootAttributes;

  // ---- replacing the whole story (the reader) and inserting a story (InsertFile)
  Blocks& MutableStory() {
    m_length = -1;
    return m_story;
  }
  // Inserts another document's story at pos (its styles added where this
  // one lacks them, its pictures carried); answers the length inserted.
  long InsertDocument(long pos, const Document& other);

 private:
  // Moves the anchors for [at, at + removed) replaced by inserted positions.
  void Moved(long at, long removed, long inserted);
  // The paragraph at pos, an empty one made before an index field there.
  struct Place;
  Place ParagraphAt(long pos);
  long InsertRun(long pos, Run run);

  Blocks m_story;
  // Length() of m_story, -1 when an edit may have changed it: every edit
  // at the end of a long story (the writer's typing) stays cheap.
  mutable long m_length = -1;
  StyleSheet m_styles;
  Section m_section;
  std::map<std::wstring, AnchorPtr> m_bookmarks;
  unsigned long m_bookmarkGeneration = 0;
  std::vector<std::weak_ptr<Anchor>> m_anchors;
  std::unique_ptr<ZipPackage> m_package;
};

}  // namespace zeqx::word

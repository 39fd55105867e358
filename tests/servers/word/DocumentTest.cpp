// The Word engine's document model: positions, edits and the anchors that
// move with them, formatting, styles, bookmarks, tables, indexes and the
// selection's operations.
#include <gtest/gtest.h>

#include "servers/word/Document.h"
#include "servers/word/Selection.h"
#include "servers/word/Section.h"

using namespace zeqx::word;

namespace {

// A document with text typed through a selection, as the writer types it.
struct Typed {
  Document doc;
  Selection sel{doc};
  void Type(const std::wstring& text) {
    sel.EndKey(kUnitStory, 0);
    sel.TypeText(text);
  }
  std::wstring All() const { return doc.Text(0, doc.Length()); }
};

TEST(WordDocument, ParagraphMarksCountOnePositionEach) {
  Typed t;
  EXPECT_EQ(t.doc.Length(), 1);
  t.Type(L"ab\ncd\r\nef");
  EXPECT_EQ(t.All(), L"ab\rcd\ref\r");
  EXPECT_EQ(t.sel.Start(), 0);
  EXPECT_EQ(t.sel.End(), 8);  // the selection covers what was typed
  EXPECT_EQ(t.doc.ParagraphCount(0, t.doc.Length()), 3);
}

TEST(WordDocument, AnchorsMoveWithEdits) {
  Typed t;
  t.Type(L"0123456789");
  AnchorPtr a = t.doc.Track(2, 5);
  t.doc.Replace(0, 0, L"xx");  // before: moves
  EXPECT_EQ(a->start, 4);
  EXPECT_EQ(a->end, 7);
  t.doc.Replace(7, 7, L"y");  // at its end: stays outside
  EXPECT_EQ(a->end, 7);
  t.doc.Replace(4, 4, L"z");  // at its start: goes inside
  EXPECT_EQ(a->start, 4);
  EXPECT_EQ(a->end, 8);
  t.doc.Delete(3, 6);  // over its start
  EXPECT_EQ(a->start, 3);
  EXPECT_EQ(a->end, 5);
  t.doc.Replace(3, 5, L"LONGER");  // its whole text replaced: it covers the new text
  EXPECT_EQ(t.doc.Text(a->start, a->end), L"LONGER");
}

// The length the document keeps for fast edits at the end agrees with the
// story after every kind of edit.
TEST(WordDocument, KeptLengthFollowsEveryEdit) {
  Typed t;
  std::wstring error;
  AnchorPtr at = t.doc.Track(0, 0);
  auto check = [&](const char* step) { EXPECT_EQ(t.doc.Length(), Length(t.doc.Story())) << step; };
  t.Type(L"one\ntwo\nthree");
  check("typed");
  t.doc.AddIndex(*at, TableOfContentsInstruction(TocOptions{}));
  check("index");
  t.doc.Replace(0, 0, L"x");  // at the index: a paragraph is made before it
  check("typed at the index");
  auto table = t.doc.AddTable(6, 6, 2, 2, &error);
  check("table");
  long s, e;
  t.doc.CellRange(*table, 2, 2, &s, &e);
  t.doc.Replace(s, e, L"a\rb");
  check("cell");
  t.doc.MergeCells(*table, 1, 1, 2, 1, &error);
  check("merge");
  t.doc.SplitCell(*table, 1, 1, 2, 2, &error);
  check("split");
  t.doc.Delete(2, t.doc.Length() - 3);
  check("delete");
  Clipboard::Put(t.doc.Copy(0, t.doc.Length()));
  t.sel.EndKey(kUnitStory, 0);
  t.sel.Paste();
  check("paste");
  t.doc.Replace(1, t.doc.Length(), L"");
  check("replace all");
}

// An inner section break read from a file belongs to one paragraph mark:
// splitting the paragraph never doubles it.
TEST(WordDocument, ASplitKeepsOneSectionBreak) {
  Typed t;
  t.Type(L"abcd");
  const std::string brk = "<w:sectPr><w:type w:val=\"nextPage\"/></w:sectPr>";
  std::get<Paragraph>(t.doc.MutableStory()[0]).format.keptXml = "<w:spacing/>" + brk;
  auto breaks = [&] {
    std::vector<bool> out;
    for (const Block& b : t.doc.Story())
      out.push_back(std::get<Paragraph>(b).format.keptXml.find("w:sectPr") != std::string::npos);
    return out;
  };
  t.doc.Replace(4, 4, L"\n");  // at the end: the new paragraph has none
  EXPECT_EQ(breaks(), (std::vector<bool>{true, false}));
  t.doc.Replace(2, 2, L"\n");  // in the middle: the mark's half keeps it
  EXPECT_EQ(breaks(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(std::get<Paragraph>(t.doc.Story()[0]).format.keptXml, "<w:spacing/>");
  // Clearing the formatting keeps the break and nothing else.
  std::get<Paragraph>(t.doc.MutableStory()[1]).format.keptXml = "<w:spacing/>" + brk + "<w:ind w:right=\"1\"/>";
  t.doc.ClearFormatting(3, 3);
  EXPECT_EQ(std::get<Paragraph>(t.doc.Story()[1]).format.keptXml, brk);
}

TEST(WordDocument, DeletingAMarkJoinsParagraphs) {
  Typed t;
  t.Type(L"ab\ncd");
  EXPECT_EQ(t.doc.Delete(1, 4), 3);
  EXPECT_EQ(t.All(), L"ad\r");
  // The last mark is never deleted.
  t.doc.Delete(0, t.doc.Length());
  EXPECT_EQ(t.All(), L"\r");
}

TEST(WordDocument, TypedTextTakesThePrecedingFormatting) {
  Typed t;
  t.Type(L"red");
  FontChange red;
  red.colorRgb = ColorIndexToRgb(6);
  t.doc.ApplyFont(t.sel.Start(), t.sel.End(), red);
  t.Type(L" more");
  EXPECT_EQ(t.doc.FormatAt(4, 5).colorRgb, "FF0000");
  // A collapsed range in an empty paragraph formats its mark.
  t.Type(L"\n");
  t.sel.EndKey(kUnitStory, 0);
  FontChange bold;
  bold.bold = true;
  t.doc.ApplyFont(t.sel.Start(), t.sel.End(), bold);
  t.Type(L"b");
  EXPECT_TRUE(t.doc.FormatAt(t.sel.Start(), t.sel.End()).bold);
}

TEST(WordDocument, StylesByEnglishOrLocalNameAndNextStyle) {
  Typed t;
  t.Type(L"Title");
  EXPECT_TRUE(t.doc.ApplyStyle(0, 0, L"标题 1"));
  EXPECT_EQ(t.doc.ParagraphFormatAt(0).styleId, L"Heading1");
  EXPECT_TRUE(t.doc.ApplyStyle(0, 0, L"heading 2"));
  EXPECT_EQ(t.doc.ParagraphFormatAt(0).styleId, L"Heading2");
  EXPECT_FALSE(t.doc.ApplyStyle(0, 0, L"标题1"));
  // A paragraph begun at a heading's end is body text.
  t.Type(L"\nbody");
  EXPECT_EQ(t.doc.ParagraphFormatAt(t.doc.StoryEnd()).styleId, L"");
  const Style* caption = t.doc.Styles().FindByName(L"Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->nameLocal, L"题注");
  EXPECT_EQ(t.doc.Styles().FindByName(L"正文")->id, L"Normal");
}

TEST(WordDocument, BookmarksByExactNameInNameOrder) {
  Typed t;
  t.Type(L"alpha beta");
  EXPECT_TRUE(t.doc.AddBookmark(L"second", 6, 10));
  EXPECT_TRUE(t.doc.AddBookmark(L"First", 0, 5));
  EXPECT_EQ(t.doc.BookmarkNames(), (std::vector<std::wstring>{L"First", L"second"}));
  EXPECT_EQ(t.doc.Bookmark(L"first"), nullptr);
  for (const wchar_t* bad : {L"", L"1x", L"a b", L"a-b", L"_x"}) EXPECT_FALSE(t.doc.AddBookmark(bad, 0, 1)) << bad;
  EXPECT_TRUE(t.doc.AddBookmark(L"结果_1", 0, 1));
  AnchorPtr b = t.doc.Bookmark(L"second");
  t.doc.Replace(b->start, b->end, L"gamma!");
  EXPECT_EQ(t.doc.Text(b->start, b->end), L"gamma!");
}

TEST(WordDocument, SelectionKeysAnswerTheCharactersMoved) {
  Typed t;
  t.Type(L"abc\ndef");
  t.sel.Set(0, 0);
  EXPECT_EQ(t.sel.EndKey(kUnitStory, 0), 7);
  EXPECT_EQ(t.sel.EndKey(kUnitStory, 0), 0);  // already there
  EXPECT_EQ(t.sel.HomeKey(kUnitLine, 1), 3);  // extends to the paragraph's start
  EXPECT_EQ(t.sel.Text(), L"def");
  EXPECT_EQ(t.sel.HomeKey(kUnitStory, 0), 7);
  EXPECT_EQ(t.sel.EndKey(99, 0), -1);
  t.sel.Set(2, 5);
  EXPECT_EQ(t.sel.MoveLeft(kUnitCharacter, 1, 0), 1);  // a range collapses to its start
  EXPECT_EQ(t.sel.Start(), 2);
  EXPECT_EQ(t.sel.End(), 2);
  EXPECT_EQ(t.sel.MoveLeft(kUnitCharacter, 5, 0), 2);
}

TEST(WordDocument, FindWholeWordCaseDirectionAndWrap) {
  Typed t;
  t.Type(L"Sum sum summary sum_x sum");
  struct Case {
    long from;
    const wchar_t* text;
    bool matchCase, wholeWord, forward;
    int wrap;
    long hit;  // -1: none
  } cases[] = {
      {0, L"sum", true, true, true, 1, 4},     // "Sum" differs in case, "summary" and "sum_x" are not words
      {5, L"sum", true, true, true, 1, 22},
      {23, L"sum", true, true, true, 1, 4},    // wraps
      {23, L"sum", true, true, true, 0, -1},   // does not wrap
      {0, L"sum", false, true, true, 1, 0},
      {22, L"sum", true, true, false, 1, 4},   // backward
      {0, L"summ", true, false, true, 1, 8},
      {0, L"absent", false, false, true, 1, -1},
  };
  for (const Case& c : cases) {
    t.sel.Set(c.from, c.from);
    const bool found = t.sel.Find(c.text, c.matchCase, c.wholeWord, c.forward, c.wrap);
    EXPECT_EQ(found, c.hit >= 0) << c.from << " " << c.text;
    if (found) {
      EXPECT_EQ(t.sel.Start(), c.hit) << c.from << " " << c.text;
      EXPECT_EQ(t.sel.End() - t.sel.Start(), static_cast<long>(wcslen(c.text)));
    }
  }
}

TEST(WordDocument, DeleteAnswersWhatWasDeleted) {
  Typed t;
  t.Type(L"abcdef");
  t.sel.Set(1, 3);
  EXPECT_EQ(t.sel.Delete(kUnitCharacter, 1), 1);
  EXPECT_EQ(t.All(), L"adef\r");
  t.sel.Set(1, 1);
  EXPECT_EQ(t.sel.Delete(kUnitCharacter, 2), 2);
  EXPECT_EQ(t.All(), L"af\r");
  EXPECT_EQ(t.sel.Delete(kUnitCharacter, -1), 1);
  EXPECT_EQ(t.All(), L"f\r");
  t.sel.EndKey(kUnitStory, 0);
  EXPECT_EQ(t.sel.Delete(kUnitCharacter, 1), 0);  // the last mark stays
  EXPECT_EQ(t.sel.Delete(kUnitParagraph, 1), -1);
}

TEST(WordDocument, CopyAndPasteKeepFormatting) {
  Typed t;
  t.Type(L"x = a+b");
  FontChange sub;
  sub.subscript = true;
  t.doc.ApplyFont(4, 5, sub);
  Clipboard::Put(t.doc.Copy(4, 7));
  t.Type(L"\n");
  t.sel.EndKey(kUnitStory, 0);
  t.sel.Paste();
  EXPECT_EQ(t.All(), L"x = a+b\ra+b\r");
  EXPECT_TRUE(t.doc.FormatAt(8, 9).subscript);
  EXPECT_FALSE(t.doc.FormatAt(9, 10).subscript);
  EXPECT_EQ(t.sel.Start(), 11);
}

TEST(WordDocument, TablesHaveCellAndRowMarks) {
  Typed t;
  t.Type(L"before");
  std::wstring error;
  t.sel.EndKey(kUnitStory, 0);
  auto table = t.doc.AddTable(t.sel.Start(), t.sel.End(), 2, 3, &error);
  ASSERT_TRUE(table) << error;
  // "before", the table split off the end of the paragraph, an empty one after.
  EXPECT_EQ(t.All(), L"before\r\a\a\a\a\a\a\a\a\r");
  long s, e;
  ASSERT_TRUE(t.doc.CellRange(*table, 2, 2, &s, &e));
  t.doc.Replace(s, e, L"x\ny");
  EXPECT_EQ(t.All(), L"before\r\a\a\a\a\ax\ry\a\a\a\r");
  EXPECT_EQ(t.doc.Tables().size(), 1u);
  EXPECT_FALSE(t.doc.CellRange(*table, 3, 1, &s, &e));
  EXPECT_FALSE(t.doc.AddTable(0, 0, 0, 2, &error));
  // Text put into a cell stays in the cell.
  ASSERT_TRUE(t.doc.CellRange(*table, 1, 1, &s, &e));
  t.doc.Replace(s, e + 5, L"c");
  EXPECT_EQ(t.doc.Text(s, s + 2), L"c\a");
}

TEST(WordDocument, MergeAcrossThenDownAsTheWriterDoes) {
  Table t = Table::Make(3, 4, 400);
  std::wstring error;
  // (1,1)-(2,3): each row across into its first column, then down.
  ASSERT_TRUE(t.Merge(1, 1, 1, 2, &error));
  ASSERT_TRUE(t.Merge(1, 1, 1, 2, &error));
  ASSERT_TRUE(t.Merge(2, 1, 2, 2, &error));
  ASSERT_TRUE(t.Merge(2, 1, 2, 2, &error));
  ASSERT_TRUE(t.Merge(1, 1, 2, 1, &error)) << error;
  EXPECT_EQ(t.rows[0].cells.size(), 2u);
  EXPECT_EQ(t.rows[0].cells[0].gridSpan, 3);
  EXPECT_EQ(t.rows[0].cells[0].vMerge, VMerge::Restart);
  EXPECT_EQ(t.rows[1].cells[0].vMerge, VMerge::Continue);
  EXPECT_EQ(t.CellAt(2, 1), nullptr);  // continues the merge: no cell of its own
  EXPECT_NE(t.CellAt(2, 2), nullptr);
  // Cells that do not span a rectangle are refused.
  EXPECT_FALSE(t.Merge(1, 2, 3, 2, &error));
  EXPECT_FALSE(error.empty());
  // Splitting gives the columns back.
  ASSERT_TRUE(t.Split(3, 1, 1, 1, &error));
  ASSERT_TRUE(t.Split(1, 2, 1, 2, &error)) << error;
  EXPECT_EQ(t.ColumnCount(), 5);
  EXPECT_EQ(t.rows[2].cells[3].gridSpan, 2);
}

TEST(WordDocument, SplitIntoRowsAddsRowsOrGivesAMergeBack) {
  std::wstring error;
  Table t = Table::Make(2, 2, 200);
  ASSERT_TRUE(t.Split(1, 1, 2, 1, &error)) ;
  ASSERT_EQ(t.RowCount(), 3);
  EXPECT_NE(t.CellAt(2, 1), nullptr);                   // the new row's own cell
  EXPECT_EQ(t.CellAt(2, 2), nullptr);                   // the other cell merged down over it
  EXPECT_EQ(t.rows[0].cells[1].vMerge, VMerge::Restart);
  Table m = Table::Make(2, 2, 200);
  ASSERT_TRUE(m.Merge(1, 1, 2, 1, &error));
  ASSERT_TRUE(m.Split(1, 1, 2, 1, &error));              // the merge is given back
  EXPECT_EQ(m.RowCount(), 2);
  EXPECT_EQ(m.rows[0].cells[0].vMerge, VMerge::None);
  EXPECT_EQ(m.rows[1].cells[0].vMerge, VMerge::None);
  EXPECT_FALSE(m.Split(1, 1, 0, 1, &error));
  EXPECT_FALSE(m.Split(3, 1, 1, 1, &error));
}

TEST(WordDocument, IndexesAddedAtOneRangeStayInOrder) {
  Typed t;
  t.Type(L"Heading\nbody");
  t.doc.ApplyStyle(0, 0, L"标题 1");
  AnchorPtr at = t.doc.Track(0, 0);
  TocOptions figures;
  figures.caption = L"图表";
  auto tof = t.doc.AddIndex(*at, TableOfFiguresInstruction(figures));
  t.Type(L"\n");
  auto toc = t.doc.AddIndex(*at, TableOfContentsInstruction(TocOptions{}));
  ASSERT_EQ(t.doc.Story().size(), 5u);
  EXPECT_EQ(std::get<std::shared_ptr<IndexField>>(t.doc.Story()[0]), tof);
  EXPECT_EQ(std::get<std::shared_ptr<IndexField>>(t.doc.Story()[1]), toc);
  EXPECT_TRUE(tof->isTableOfFigures());
  EXPECT_EQ(tof->captionLabel(), L"图表");
  EXPECT_EQ(toc->upperLevel(), 1);
  EXPECT_EQ(toc->lowerLevel(), 9);
  const auto entries = ComputeEntries(*toc, t.doc.Story(), t.doc.Styles(), t.doc.GetSection().page);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, L"Heading");
  EXPECT_EQ(entries[0].page, 1);
}

TEST(WordDocument, PaginationStartsAPageAtABreakAndWhenFull) {
  Typed t;
  t.Type(L"A\fB");
  for (int i = 0; i < 60; ++i) t.Type(L"\nline");
  const std::vector<int> pages = Paginate(t.doc.Story(), t.doc.Styles(), t.doc.GetSection().page);
  EXPECT_EQ(pages.front(), 1);
  EXPECT_EQ(pages[1], 2);           // after the page break
  EXPECT_EQ(pages.back(), 3);       // 60 lines of 13.65 pt do not fit 697.9 pt
}

TEST(WordDocument, PageSetupPaperAndOrientation) {
  PageSetup page;
  page.SetWidth(21.0 / 0.03528);
  page.SetHeight(29.7 / 0.03528);
  EXPECT_EQ(page.paperSize, kPaperA4);
  page.SetWidth(500);
  EXPECT_EQ(page.paperSize, kPaperCustom);
  ASSERT_TRUE(page.SetPaperSize(kPaperA3));
  EXPECT_NEAR(page.height, 1190.55, 0.01);
  ASSERT_TRUE(page.SetOrientation(kLandscape));
  EXPECT_GT(page.width, page.height);
  EXPECT_FALSE(page.SetOrientation(5));
  EXPECT_FALSE(page.SetPaperSize(12345));
}

}  // namespace

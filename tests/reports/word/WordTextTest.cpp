// CKTWordCal's text, selection and bookmarks: formatted text, text files in
// their encodings, styles by local name, the font and paragraph setters,
// finding, bookmarks replaced, deleted, copied and pasted; checked in the
// call journal and in the saved file as python-docx reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/mfc/Exceptions.h"
#include "platform/base/TextCodec.h"
#include "tests/reports/word/WordFixture.h"

namespace word_test {
namespace {

// A document of three paragraphs with bookmarks: "Name" over "甲", "name"
// over "乙" and "Empty" collapsed between "A" and "B".
const std::string kBookmarkDocument = std::string(kPythonBookmark) + R"(
d = docx.Document()
def mark(before, inner, after, name, id):
    p = d.add_paragraph(before)
    bookmark(p, name, id, inner)
    p.add_run(after)
mark('工程：', '甲', '。', 'Name', '1')
mark('校核：', '乙', '。', 'name', '2')
mark('A', '', 'B', 'Empty', '3')
d.save(sys.argv[1])
)";

// Runs CKTWordCal against the installed Word host and checks it from two sides: Record gathers the
// automation calls a step makes, and SavedParagraphs or a Python script reads the file saved
// afterwards. The journal shows how a result was reached, the file whether it reached the
// document, so a change to the calls can break one check and not the other.
class WordText : public WordTest {
 protected:
  // The base fixture comes first, then the Word installation, since Run(0) starts the Word that
  // InstallWord puts in place. No document is open yet: each test creates or opens its own.
  void SetUp() override {
    WordTest::SetUp();
    InstallWord();
    ASSERT_EQ(m_word.Run(0), 1);
  }
  // Word is closed while the fixture's surroundings still exist; the base teardown comes last, in
  // the reverse order of SetUp.
  void TearDown() override {
    m_word.Close(1);
    WordTest::TearDown();
  }
  // Writes the three bookmarked paragraphs with python-docx and opens them. An ASSERT here leaves
  // only this helper, so after a failed open the calling test would still go on, already marked as
  // failed.
  void OpenBookmarks() {
    Python(kBookmarkDocument, File("marks.docx"));
    ASSERT_EQ(m_word.OpenDocument(Path("marks.docx").c_str()), 1);
  }
  // The paragraphs of the document saved under name, one a line.
  std::string SavedParagraphs(const char* name) {
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so can't stand in
    // a function that returns a string.
    EXPECT_EQ(m_word.SaveDocument(Path(name).c_str()), 1);
    return Python("import sys, docx\nfor p in docx.Document(sys.argv[1]).paragraphs: print(p.text)", File(name));
  }
  // The text that each Selection.Text put of the calls typed.
  static std::wstring Typed(const Entries& calls) {
    // The values are joined in call order, so the comparison holds whether a text goes to Word in
    // one put or is split over several.
    std::wstring typed;
    for (const Entry* put : Calls(calls, L"Selection.Text")) typed += put->args.at(0).value;
    return typed;
  }

  // Each test gets a fresh object, as gtest builds a new fixture for each; only SetUp's Run ties
  // it to a running Word.
  CKTWordCal m_word;
};

TEST_F(WordText, WriteTextFormatsWholeTextsAtTheEnd) {
  ASSERT_EQ(m_word.CreateDocument(L""), 1);
  const std::wstring long4095(4095, L'x'), long5000 = std::wstring(4990, L'y') + L"0123456789";
  // The two long cases pass a trailing 0 that their format doesn't use. With just a format and a
  // wide string, the overload taking a bookmark name and a CString would be a better match than
  // the variadic one, and the call would look for a bookmark named "%s". A third argument rules
  // that overload out.
  struct {
    const char* name;
    std::function<int()> write;
    std::wstring typed;
  } cases[] = {
      {"%d", [&] { return m_word.WriteText(L"%d", 5); }, L"5"},
      {"wide %s and %.2f", [&] { return m_word.WriteText(L"%s=%.2f", L"M", 1.5); }, L"M=1.50"},
      {"%c and padding", [&] { return m_word.WriteText(L"%c|%-3d|", L'量', 7); }, L"量|7  |"},
      {"no directives", [&] { return m_word.WriteText(L"plain 100%%"); }, L"plain 100%"},
      {"4095 characters", [&] { return m_word.WriteText(L"%s", long4095.c_str(), 0); }, long4095},
      {"5000 characters", [&] { return m_word.WriteText(L"%s", long5000.c_str(), 0); }, long5000},
  };
  // All cases write into the same document and each lands after the one before it, which the
  // search in the saved file relies on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Entries calls = Record([&] { EXPECT_EQ(c.write(), 1); });
    ASSERT_NE(FirstCall(calls, L"EndKey"), nullptr) << "moved to the end first";
    // Unit 6 is the whole story in Word's model and 0 moves without extending, so the new text
    // can't replace what is still selected from the previous case.
    EXPECT_EQ(Describe(*FirstCall(calls, L"EndKey")), L"VT_I4 6, VT_I4 0");
    EXPECT_EQ(Typed(calls), c.typed);
    // The global buffer keeps at most the first 4095 characters. The 4095 case fills it exactly;
    // for 5000 characters it holds a prefix, while Typed above must still show all of them.
    EXPECT_EQ(std::wstring(g_wordTextBuffer), c.typed.substr(0, 4095));
  }
  // Typing leaves the selection over the text; the first move collapses it.
  m_word.MoveSelectionMarkEnd();
  EXPECT_EQ(m_word.MoveSelectionMarkEnd(), 0) << "already at the end";
  // The move functions answer 1 when the selection moved and 0 when it was already there, so this
  // one succeeds after the failed move to the end.
  EXPECT_EQ(m_word.MoveSelectionMarkStart(), 1);
  const std::string saved = SavedParagraphs("formatted.docx");
  // The short cases stand back to back because WriteText adds no paragraph mark: "5", "M=1.50",
  // "量|7  |" with 7 padded to three places on the right, then "plain 100%" from "100%%", and the
  // first x of the 4095.
  EXPECT_NE(saved.find("5M=1.50量|7  |plain 100%x"), std::string::npos);
  EXPECT_NE(saved.find(std::string(4990, 'y') + "0123456789"), std::string::npos) << "written whole";
}

TEST_F(WordText, TheSelectionsFontAndParagraphsAreSet) {
  ASSERT_EQ(m_word.CreateDocument(L""), 1);
  ASSERT_EQ(m_word.WriteText(L"缩进的段落"), 1);
  // Nothing is selected by hand here: WriteText left its own text selected, and the three setters
  // work on that selection.
  const Entries calls = Record([&] {
    EXPECT_EQ(m_word.SetParagraphFormat(0, 2.0, 1.0), 1);
    EXPECT_EQ(m_word.SetFont(6), 1);
    EXPECT_EQ(m_word.SetNewFontName(L"黑体"), 1);
  });
  EXPECT_EQ(Describe(*FirstCall(calls, L"Alignment")), L"VT_I4 0");
  const Entry* left = FirstCall(calls, L"LeftIndent");
  const Entry* first = FirstCall(calls, L"FirstLineIndent");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(left->args.at(0).passed, VT_R4);
  // Indents go in as multiples of 28.35 points: 2.0 becomes 56.7 and 1.0 becomes 28.35. They
  // travel as 4-byte floats, which can't hold 56.7 exactly, hence the tolerance.
  EXPECT_NEAR(std::wcstod(left->args[0].value.c_str(), nullptr), 56.7, 0.001);
  EXPECT_NEAR(std::wcstod(first->args.at(0).value.c_str(), nullptr), 28.35, 0.001);
  // Word's ParagraphFormat is fetched as an object, changed, then assigned to the selection again.
  // The second call must therefore be a put that carries the object itself.
  const auto formats = Calls(calls, L"Selection.ParagraphFormat");
  ASSERT_EQ(formats.size(), 2u) << "got, then put back";
  EXPECT_EQ(formats[1]->kind, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(formats[1]->args.at(0).passed, VT_DISPATCH);
  EXPECT_EQ(Describe(*FirstCall(calls, L"ColorIndex")), L"VT_I4 6");
  EXPECT_EQ(Describe(*FirstCall(calls, L"Name")), L"VT_BSTR 黑体");

  // Typed text stays selected: the setters after it apply to it.
  m_word.WriteText(L"W");
  m_word.WriteText(L"x");
  // The first argument picks the effect, 1 for subscript and 0 for superscript; the second turns
  // it on or off.
  EXPECT_EQ(m_word.SetSubscriptOrSuperscript(1, 1), 1);
  m_word.WriteText(L"2");
  // The "2" follows a subscript letter, so subscript is switched off before superscript is set.
  // The file must then show False for the one and True for the other on that run.
  m_word.SetSubscriptOrSuperscript(1, 0);
  EXPECT_EQ(m_word.SetSubscriptOrSuperscript(0, 1), 1);
  ASSERT_EQ(m_word.SaveDocument(Path("fonts.docx").c_str()), 1);
  const std::string runs = Python(R"(
import sys, docx
p = docx.Document(sys.argv[1]).paragraphs[0]
f = p.paragraph_format
print('indent %.2f %.2f' % (f.left_indent.pt, f.first_line_indent.pt))
for r in p.runs:
    print(repr(r.text), r.font.subscript, r.font.superscript, r.font.color.rgb, r.font.name)
)",
                                  File("fonts.docx"));
  float leftIndent = 0, firstIndent = 0;
  // Only the script's first line is parsed as numbers; the run lines after it are searched as
  // text, so the order and number of runs may vary.
  ASSERT_EQ(std::sscanf(runs.c_str(), "indent %f %f", &leftIndent, &firstIndent), 2) << runs;
  EXPECT_NEAR(leftIndent, 56.7, 0.1);
  EXPECT_NEAR(firstIndent, 28.35, 0.1);
  EXPECT_NE(runs.find("'x' True"), std::string::npos) << runs;
  EXPECT_NE(runs.find("'2' False True"), std::string::npos) << runs;
  EXPECT_NE(runs.find("FF0000"), std::string::npos) << "colour index 6 is red: " << runs;
  EXPECT_NE(runs.find("黑体"), std::string::npos) << runs;
}

TEST_F(WordText, StylesAreFoundByTheirLocalName) {
  ASSERT_EQ(m_word.CreateDocument(L""), 1);
  // The name must match in full: the English "Heading 1", a missing space and a trailing space are
  // all refused, although python-docx later reports the same style as "Heading 1".
  struct {
    const wchar_t* name;
    int result;
  } cases[] = {{L"标题 1", 1}, {L"标题 2", 1}, {L"Heading 1", 0}, {L"标题1", 0}, {L"标题 1 ", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(zeqx::WideToUtf8(c.name));
    const Entries calls = Record([&] { EXPECT_EQ(m_word.SetStyle(c.name, 0), c.result); });
    // A refused name must not reach Word at all, so the lack of a Selection.Style put is checked
    // as well as the 0.
    const Entry* style = FirstCall(calls, L"Selection.Style");
    if (c.result == 0) {
      EXPECT_EQ(style, nullptr) << "nothing changes";
      continue;
    }
    ASSERT_NE(style, nullptr);
    // The style travels as a reference to a VARIANT holding the name. Describe prints the string
    // inside, so how it was passed needs this check of its own.
    EXPECT_EQ(style->args.at(0).passed, VT_BYREF | VT_VARIANT);
    EXPECT_EQ(Describe(*style), std::wstring(L"VT_BSTR ") + c.name);
  }
  // A style goes to the selection's paragraphs: the heading's, then (after
  // a new line) the next one's.
  ASSERT_EQ(m_word.SetStyle(L"标题 1", 0), 1);
  m_word.WriteText(L"1 概述");
  m_word.WriteNewLine();
  // A second argument of 1 also clears the selection's direct formatting, seen as a
  // ClearFormatting call.
  const Entries calls = Record([&] { EXPECT_EQ(m_word.SetStyle(L"正文", 1), 1); });
  EXPECT_NE(FirstCall(calls, L"ClearFormatting"), nullptr);
  m_word.WriteText(L"正文段落");
  ASSERT_EQ(m_word.SaveDocument(Path("styles.docx").c_str()), 1);
  const std::string styles = Python(
      "import sys, docx\nfor p in docx.Document(sys.argv[1]).paragraphs: print(p.style.name, '|', p.text)",
      File("styles.docx"));
  EXPECT_NE(styles.find("Heading 1 | 1 概述"), std::string::npos) << styles;
  EXPECT_NE(styles.find("| 正文段落"), std::string::npos) << styles;
}

TEST_F(WordText, TextFilesAreTypedWholeInTheirEncoding) {
  ASSERT_EQ(m_word.CreateDocument(L""), 1);
  std::string tenThousand;
  for (int i = 0; i < 1000; ++i) tenThousand += "荷载12345\n";  // 10,000 characters
  // Literals with zero bytes are given their length, or std::string would end at the first zero.
  // Others are split in two because a hex escape takes in every hex digit after it: "\x1A" joined
  // to "after" would swallow the "a".
  struct {
    const char* name;
    std::string bytes;
    std::wstring typed;
  } cases[] = {
      {"UTF-8", "梁 %d %s\r\n第二行", L"梁 %d %s\n第二行"},
      {"UTF-8 with a BOM", "\xEF\xBB\xBF" "弯矩\r\n", L"弯矩\n"},
      {"GBK", "\xBA\xC9\xD4\xD8\r\n\xBC\xF4\xC1\xA6", L"荷载\n剪力"},
      {"UTF-16 with a BOM", std::string("\xFF\xFE" "\x01\x4E" "\x0D\x00\x0A\x00" "A\x00\x00\x4E", 12), L"丁\nA一"},
      {"UTF-16 big-endian", std::string("\xFE\xFF" "\x4E\x01" "\x00\x42", 6), L"丁B"},
      {"Ctrl-Z ends the text", "before\x1A" "after", L"before"},
      {"a zero byte ends the text", std::string("before\0after", 12), L"before"},
      {"empty", "", L""},
      {"10,000 characters", tenThousand, zeqx::Utf8ToWide(tenThousand)},
  };
  // The first case has %d and %s in the file's text: they must be typed as they stand, so file
  // contents may not be used as a format. CR LF pairs become a single LF in each encoding. The GBK
  // bytes have no mark in front and aren't valid UTF-8, as 0xBA can't begin a character there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zeqx_test::WriteFile(File("in.txt"), c.bytes);
    const Entries calls = Record([&] { EXPECT_EQ(m_word.ImportTextFile(Path("in.txt").c_str()), 1); });
    EXPECT_EQ(Typed(calls), c.typed);
    // Importing fills the same global buffer as WriteText, with the same limit of 4095 characters;
    // the long file is typed beyond that.
    EXPECT_EQ(std::wstring(g_wordTextBuffer), c.typed.substr(0, 4095));
  }
  // A file that can't be opened ends in an exception, not in a 0. MFC throws a pointer, so whoever
  // catches it has to call Delete on it.
  try {
    m_word.ImportTextFile(Path("missing.txt").c_str());
    ADD_FAILURE() << "no exception";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    e->Delete();
  }
  EXPECT_NE(SavedParagraphs("imported.docx").find("荷载12345"), std::string::npos);
}

TEST_F(WordText, FindStrLooksForWholeWordsWithTheirCase) {
  ASSERT_EQ(m_word.CreateDocument(L""), 1);
  m_word.WriteText(L"beam Beam beams BEAM");
  // The search begins at the start of the text; from there each case goes on from where the last
  // one left the selection.
  m_word.MoveSelectionMarkStart();
  wchar_t beam[] = L"Beam", bea[] = L"bea", upper[] = L"BEAM", missing[] = L"column";
  // The order of the cases counts. After "Beam" is found, "BEAM" lies further on, so the backward
  // search reaches it only by wrapping round the start. "bea" begins several words but is none of
  // them.
  struct {
    const char* name;
    wchar_t* text;
    bool forward;
    int result;
  } cases[] = {
      {"forward", beam, true, 1},  {"backward, wrapping", upper, false, 1}, {"not a whole word", bea, true, 0},
      {"absent", missing, true, 0}, {"NULL", nullptr, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Entries calls = Record([&] { EXPECT_EQ(m_word.FindStr(c.text, c.forward), c.result); });
    const Entry* execute = FirstCall(calls, L"Execute");
    if (c.text == nullptr) {
      EXPECT_EQ(execute, nullptr);
      continue;
    }
    ASSERT_NE(execute, nullptr);
    const std::wstring flags = c.forward ? L"VT_I2 1" : L"VT_I2 0";
    // The arguments in order: text, match case 1, whole word 1, three other match options 0,
    // direction, wrap 1, format 0. The six left over are passed as 0x80020004, the COM code for an
    // omitted optional argument, so that Word uses its defaults.
    EXPECT_EQ(Describe(*execute), L"VT_BSTR " + std::wstring(c.text) +
                                      L", VT_I2 1, VT_I2 1, VT_I2 0, VT_I2 0, VT_I2 0, " + flags +
                                      L", VT_I2 1, VT_I2 0, VT_ERROR 0x80020004, VT_ERROR 0x80020004, "
                                      L"VT_ERROR 0x80020004, VT_ERROR 0x80020004, VT_ERROR 0x80020004, "
                                      L"VT_ERROR 0x80020004");
    // After a hit the found word is selected. Moving left by one character without extending
    // collapses the selection to its start; after a miss there is nothing to collapse.
    const Entry* left = FirstCall(calls, L"MoveLeft");
    EXPECT_EQ(left != nullptr, c.result == 1);
    if (left != nullptr) {
      EXPECT_EQ(Describe(*left), L"VT_I2 1, VT_I2 1, VT_I2 0");
    }
  }
}

TEST_F(WordText, BookmarksAreFoundByTheirExactName) {
  OpenBookmarks();
  // Two bookmarks differ only in case and each must get its own text, so "NAME" may not fall back
  // on either.
  struct {
    const wchar_t* name;
    int result;
  } cases[] = {{L"Name", 1}, {L"name", 1}, {L"NAME", 0}, {L"Nam", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(zeqx::WideToUtf8(c.name));
    const Entries calls = Record([&] { EXPECT_EQ(m_word.WriteText(c.name, CString(L"新")), c.result); });
    // Items are fetched by a 16-bit index, never by name: the exact comparison is made by the
    // caller, on the names it reads.
    for (const Entry* item : Calls(calls, L"Bookmarks.Item")) EXPECT_EQ(item->args.at(0).type, VT_I2);
    EXPECT_EQ(FirstCall(calls, L"Range.Text") != nullptr, c.result == 1);
  }
  const std::string saved = SavedParagraphs("marks-written.docx");
  // Both bookmarks now read "新", and the full stops after them are still there: just the
  // bookmarked range is replaced.
  EXPECT_NE(saved.find("工程：新。\n校核：新。\nAB"), std::string::npos) << saved;
  ASSERT_EQ(m_word.CreateDocument(L""), 1);
  EXPECT_EQ(m_word.WriteText(L"Name", CString(L"x")), 0) << "a document without bookmarks";
}

TEST_F(WordText, BookmarkContentIsDeletedCopiedAndPasted) {
  OpenBookmarks();
  // This copies "甲" from the first bookmark. The lookup of "NAME" that follows fails and must
  // leave the clipboard alone, since the paste below still expects "甲".
  EXPECT_EQ(m_word.FindFormularAndPateToCutPanel(L"Name"), 1);
  EXPECT_EQ(m_word.FindFormularAndPateToCutPanel(L"NAME"), 0);
  // The paste goes to the current selection, so the selection is moved to the end first; "甲" then
  // follows "AB" in the last paragraph.
  m_word.MoveSelectionMarkEnd();
  m_word.PasteCurCutPanelVal();
  struct {
    const char* name;
    CString bookmark;
    bool result;
    bool deletes;
  } cases[] = {
      {"a bookmark", L"name", true, true},
      {"no such bookmark", L"Other", false, false},
      // Mended: a collapsed range's Delete would take the "B" after it.
      {"an empty bookmark", L"Empty", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The result tells whether the bookmark exists, not whether text was removed: the collapsed
    // one answers true without a Range.Delete.
    const Entries calls = Record([&] { EXPECT_EQ(m_word.DeleteRange(c.bookmark), c.result); });
    const Entry* exists = FirstCall(calls, L"Exists");
    ASSERT_NE(exists, nullptr);
    EXPECT_EQ(exists->args.at(0).passed, VT_BSTR);
    const Entry* del = FirstCall(calls, L"Range.Delete");
    EXPECT_EQ(del != nullptr, c.deletes);
    if (del != nullptr) {
      EXPECT_EQ(Describe(*del), L"VT_I4 1, VT_I4 1");
    }
  }
  const std::string saved = SavedParagraphs("marks-deleted.docx");
  // "甲" remains in the first paragraph, so it was copied rather than cut, and deleting "name" did
  // not touch "Name".
  EXPECT_NE(saved.find("工程：甲。\n校核：。\nAB甲"), std::string::npos) << saved;
}

TEST_F(WordText, AWordFileIsInsertedAtTheEndAndTestOnlyReads) {
  OpenBookmarks();
  WritePng(File("red.png"), 8, 8);
  // The picture gives the document its one inline shape, which the Test call further down reads.
  ASSERT_EQ(m_word.InsertPictuer(L"Name", Path("red.png").c_str()), 1);
  Python("import sys, docx\nd = docx.Document()\nd.add_paragraph('插入的文件')\nd.save(sys.argv[1])", File("part.docx"));
  const std::wstring part = Path("part.docx");
  Entries calls = Record([&] { EXPECT_EQ(m_word.ImportDocFile(part.c_str()), 1); });
  const Entry* insert = FirstCall(calls, L"InsertFile");
  ASSERT_NE(insert, nullptr);
  // Both pointers lead into the same journal, so the lower address is the earlier call. For the
  // same reason the checks on insert stand before calls is assigned again.
  EXPECT_LT(FirstCall(calls, L"EndKey"), insert) << "moved to the end first";
  EXPECT_EQ(Describe(*insert), L"VT_BSTR " + part + L", VT_BSTR , VT_BOOL 0, VT_BOOL 0, VT_BOOL 0");
  const VARTYPE passed[] = {VT_BSTR, VT_BYREF | VT_VARIANT, VT_BYREF | VT_VARIANT, VT_BYREF | VT_VARIANT,
                            VT_BYREF | VT_VARIANT};
  // Describe shows values alone; this pins how each was passed: the file name as a plain string,
  // the other four as references to VARIANTs.
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(insert->args.at(k).passed, passed[k]) << k;

  calls = Record([&] { m_word.Test(); });
  const auto items = Calls(calls, L"InlineShapes.Item");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Describe(*items[0]), L"VT_I4 1");
  EXPECT_EQ(items[0]->args.at(0).passed, VT_I4);
  EXPECT_EQ(Calls(calls, L"AlternativeText").size(), 1u);
  // No property put may appear in the journal, so Test may read the shape and its alternative text
  // but not write.
  for (const Entry& call : calls) EXPECT_NE(call.kind, DISPATCH_PROPERTYPUT) << "Test changes nothing";
  const std::string saved = SavedParagraphs("inserted.docx");
  EXPECT_NE(saved.find("插入的文件"), std::string::npos) << saved;
}

// Mended: without a selection the host's font stays as it was and the
// answer is 0 (it used to be 1, for the old font).
TEST_F(WordText, AFontIsHandedOverOnlyFromASelection) {
  ASSERT_EQ(m_word.CreateDocument(L""), 1);
  // The font is first filled from the document's selection, so there is an object whose pointer
  // can be compared after the failed call.
  KTWord::_Font font;
  ASSERT_EQ(m_word.GetCurSelectionFont(font), 1);
  const LPDISPATCH held = font.m_lpDispatch;
  CKTWordCal empty;  // a Word without documents has no selection
  ASSERT_EQ(empty.Run(0), 1);
  KTWord::Selection selection;
  EXPECT_EQ(empty.GetSelection(selection), 0);
  EXPECT_EQ(empty.GetCurSelectionFont(font), 0);
  // The failed call must leave the caller's font bound to the object it had, neither released nor
  // replaced.
  EXPECT_EQ(font.m_lpDispatch, held);
  // Each setter, and the search, needs a selection and answers 0 when there is none.
  EXPECT_EQ(empty.SetFont(2), 0);
  EXPECT_EQ(empty.SetNewFontName(L"宋体"), 0);
  EXPECT_EQ(empty.SetSubscriptOrSuperscript(1, 1), 0);
  EXPECT_EQ(empty.SetParagraphFormat(1, 1.0, 1.0), 0);
  wchar_t text[] = L"x";
  EXPECT_EQ(empty.FindStr(text, true), 0);
  // TearDown closes m_word only, so this second instance is closed here.
  empty.Close(1);
}

}  // namespace
}  // namespace word_test

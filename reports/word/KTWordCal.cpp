// CKTWordCal: each operation as a sequence of calls on Word's objects. The
// members hold the application and the current document's collections; the
// objects an operation takes on its way are local wrappers, released when it
// returns.
#include "reports/word/KTWordCal.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cwchar>
#include <new>
#include <string>

#include "platform/com/ComRuntime.h"
#include "platform/interfaces/Word.h"
#include "platform/mfc/AfxMessageBox.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/base/TextCodec.h"

// Builds, fills and saves a Word document by automation. Run starts Word, CreateDocument or
// OpenDocument then attaches the document members, and later operations work through these,
// through the application's selection or on a table wrapper the caller keeps. Content goes either
// to the document's end, by moving the selection there, or to a bookmark's range found by
// BookmarkRange. A missing object gives 0 or false, while Word's own exceptions reach the caller
// except in Run and HasCell. The selection is shared state, so operations that move it decide
// where a following font, style or paste lands.
wchar_t g_wordTextBuffer[4096];
// Filled by WriteTableCellText alone, so writing a cell leaves the last text typed at the
// document's end readable in the other buffer. Both are global and thus shared by all CKTWordCal
// objects.
wchar_t g_wordCellTextBuffer[4096];

namespace {

// The VARIANTs that Word's members take by reference.
COleVariant Bool(bool value) { return COleVariant(static_cast<short>(value), VT_BOOL); }
COleVariant Long(long value) { return COleVariant(value); }
// VT_I2, for bookmark indexes and for the switches that this code passes to Find and the indexes
// as 0 or 1.
COleVariant Short(short value) { return COleVariant(value); }
// A null pointer becomes empty text, so Word gets a proper string argument either way.
COleVariant Text(const wchar_t* text) { return COleVariant(text != nullptr ? text : L""); }
// The automation convention for an omitted optional argument: an error VARIANT with this code
// makes Word use its own default. An empty string or 0 would count as a real value.
COleVariant Missing() { return COleVariant(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR); }

// Callers read the buffer as the last text written: its first 4095
// characters, terminated. The text itself is written whole.
template <size_t N>
void KeepStart(wchar_t (&buffer)[N], const CString& text) {
  // One place is kept for the terminator: with N = 4096, a text of 5000 characters leaves 4095
  // here and a text of 10 leaves 10.
  const size_t count = std::min(static_cast<size_t>(text.GetLength()), N - 1);
  std::wmemcpy(buffer, text.GetString(), count);
  buffer[count] = L'\0';
}

// Tells a found object from an empty wrapper. Calls on an empty wrapper do nothing, so this test
// is what turns a missing object into a reported failure.
bool Holds(const COleDispatchDriver& driver) { return driver.m_lpDispatch != nullptr; }

// The guarded lookup of a table cell: a cell that Word refuses (it raises)
// or does not give is no cell.
bool HasCell(KTWord::Table& table, long row, long column) {
  // The probe takes and releases a reference of its own, so callers look the cell up a second
  // time. Use this where a missing cell should give 0; a direct table.Cell call lets Word's
  // exception through.
  try {
    KTWord::Cell probe(table.Cell(row, column));
    return Holds(probe);
  } catch (CException* e) {
    // MFC exceptions caught by pointer are freed through Delete, not by the delete operator.
    e->Delete();
    return false;
  }
}

// A column or row of the table, or NULL where the chain breaks.
LPDISPATCH ColumnOf(KTWord::Table& table, long column) {
  // The collection is released on return while the column lives on by its own reference, which the
  // caller must attach to a wrapper. If GetColumns gives nothing, Item on the empty wrapper gives
  // NULL.
  KTWord::Columns columns(table.GetColumns());
  return columns.Item(column);
}

LPDISPATCH RowOf(KTWord::Table& table, long row) {
  KTWord::Rows rows(table.GetRows());
  return rows.Item(row);
}

// Takes over the reference in object and releases it on both paths, so callers can pass the result
// of GetShading directly, NULL included.
int SetShadingColor(LPDISPATCH object, long colorIndex) {
  KTWord::Shading shading(object);
  if (!Holds(shading)) return 0;
  shading.SetBackgroundPatternColorIndex(colorIndex);
  return 1;
}

// An inline picture stored in the document, at range.
void AddPicture(KTWord::InlineShapes& shapes, const wchar_t* path, LPDISPATCH range) {
  // Not linked but saved with the document, so the report keeps its picture when the image file is
  // moved or deleted.
  COleVariant link = Bool(false), save = Bool(true);
  VARIANT where;
  // This VARIANT merely borrows the caller's pointer and must not be cleared: VariantClear would
  // release a reference that the caller's wrapper still owns.
  VariantInit(&where);
  where.vt = VT_DISPATCH;
  where.pdispVal = range;
  COleVariant at(where);  // a reference of its own, released with it
  // The new shape is not used further; the wrapper is there to release the reference that
  // AddPicture returns.
  KTWord::InlineShape added(shapes.AddPicture(path, &link, &save, &at));
}

}  // namespace

// COM must be initialised on this thread before Run looks up the class or creates the object, so
// use the object on the thread that constructed it.
CKTWordCal::CKTWordCal() { CoInitialize(nullptr); }

CKTWordCal::~CKTWordCal() = default;

// --- Application and documents

int CKTWordCal::Run(int visible) {
  // Every member is emptied before the new start, so after a failed lookup or creation the object
  // holds nothing of an earlier Word and later operations report 0.
  m_tables.ReleaseDispatch();
  m_document.ReleaseDispatch();
  m_documents.ReleaseDispatch();
  m_application.ReleaseDispatch();
  m_pageSetup.ReleaseDispatch();
  m_bookmarks.ReleaseDispatch();
  try {
    CLSID clsid;
    // A machine without Word registered ends here quietly with 0. The message box is kept for
    // exceptions raised once the start is under way.
    if (FAILED(CLSIDFromProgID(Word::kApplicationProgId, &clsid))) return 0;
    if (!m_application.CreateDispatch(clsid)) return 0;
    m_documents.AttachDispatch(m_application.GetDocuments(), TRUE);
    m_application.SetVisible(visible != 0);
    m_application.SetWindowState(3);
    return 1;
  } catch (CException* e) {
    e->Delete();
    AfxMessageBox(L"启动Word发生异常！", MB_OK, 0);
    return 0;
  }
}

int CKTWordCal::SetVisible(int visible) {
  // On an empty wrapper this does nothing, so the result tells whether there is an application,
  // not what Word did with the request.
  m_application.SetVisible(visible != 0);
  return Holds(m_application) ? 1 : 0;
}

int CKTWordCal::GetVisible() { return m_application.GetVisible() ? 1 : 0; }

int CKTWordCal::CreateDocument(const wchar_t* templatePath) {
  COleVariant path = Text(templatePath), newTemplate = Bool(false), type = Long(Word::wdNewBlankDocument),
              visible = Bool(true);
  // Failure runs down the chain: without Run, m_documents is empty and Add gives NULL, then the
  // getters of the empty document give NULL too. The members are thereby cleared of the previous
  // document, and the last line reports 0.
  m_document.AttachDispatch(m_documents.Add(&path, &newTemplate, &type, &visible), TRUE);
  m_pageSetup.AttachDispatch(m_document.GetPageSetup(), TRUE);
  m_tables.AttachDispatch(m_document.GetTables(), TRUE);
  m_bookmarks.AttachDispatch(m_document.GetBookmarks(), TRUE);
  return Holds(m_document) ? 1 : 0;
}

int CKTWordCal::OpenDocument(const wchar_t* path) {
  // A document already open is taken over by its index instead of being opened a second time, so
  // edits made in it so far are kept.
  const long open = IsDocumentOpen(path);
  if (open != 0) {
    COleVariant index = Long(open);
    m_document.AttachDispatch(m_documents.Item(&index), TRUE);
  } else {
    COleVariant fileName = Text(path), no = Bool(false), yes = Bool(true), empty = Text(L""), one = Long(1);
    // The arguments are positional. Among them: no conversion prompt, not read-only, not added to
    // the recent files, empty passwords, visible, and no encoding dialog that would stop an
    // unattended run.
    m_document.AttachDispatch(m_documents.Open(&fileName, &no, &no, &no, &empty, &empty, &no, &empty, &empty, &one,
                                               &one, &yes, &no, &one, &yes, &empty),
                              TRUE);
  }
  m_pageSetup.AttachDispatch(m_document.GetPageSetup(), TRUE);
  m_tables.AttachDispatch(m_document.GetTables(), TRUE);
  m_bookmarks.AttachDispatch(m_document.GetBookmarks(), TRUE);
  return Holds(m_document) ? 1 : 0;
}

// Returns the document's position from 1, or 0 when none matches. The comparison is exact, so pass
// the full path in the spelling Word reports. The position holds only until a document is opened
// or closed.
long CKTWordCal::IsDocumentOpen(const wchar_t* path) {
  const CString wanted(path);
  const long count = m_documents.GetCount();
  for (long i = 1; i <= count; ++i) {
    COleVariant index = Long(i);
    KTWord::_Document document(m_documents.Item(&index));
    if (document.GetFullName().Compare(wanted) == 0) return i;
  }
  return 0;
}

int CKTWordCal::SaveDocument(const wchar_t* path) {
  // A path that belongs to an open document is refused, the current document included. As SaveAs
  // gives the document its new path, a second save to the same path returns 0.
  if (!Holds(m_document) || IsDocumentOpen(path) != 0) return 0;
  COleVariant fileName = Text(path), format = Long(Word::wdFormatTemplate), no = Bool(false), yes = Bool(true),
              empty = Text(L""), one = Long(1);
  m_document.SaveAs(&fileName, &format, &no, &empty, &yes, &empty, &no, &no, &no, &no, &no, &one, &one, &no, &one,
                    &no);
  return 1;
}

int CKTWordCal::SaveAsTxt(const wchar_t* path) {
  if (!Holds(m_document) || IsDocumentOpen(path) != 0) return 0;
  // Writes plain text in code page 936 with bare LF line ends. Substitutions are allowed, so
  // characters outside that code page may be replaced by similar ones. The same refusal of open
  // paths applies as in SaveDocument.
  COleVariant fileName = Text(path), format = Long(Word::wdFormatText), no = Bool(false), yes = Bool(true),
              empty = Text(L""), gbk = Long(936), lfOnly = Long(Word::wdLFOnly);
  m_document.SaveAs(&fileName, &format, &no, &empty, &yes, &empty, &no, &no, &no, &no, &no, &gbk, &no, &yes,
                    &lfOnly, &no);
  return 1;
}

int CKTWordCal::Close(int quit) {
  // Quit needs the application reference and so comes before the releases; unsaved changes are
  // dropped. With quit 0 Word keeps running and only this object lets go of it. Either way Run is
  // needed before further use.
  if (quit != 0) {
    COleVariant save = Bool(false), format = Long(1), route = Bool(false);
    m_application.Quit(&save, &format, &route);
  }
  m_tables.ReleaseDispatch();
  m_documents.ReleaseDispatch();
  m_document.ReleaseDispatch();
  m_application.ReleaseDispatch();
  m_pageSetup.ReleaseDispatch();
  m_bookmarks.ReleaseDispatch();
  return 1;
}

int CKTWordCal::SetPaperSize(double width, double height) {
  // Without an active printer the page is left alone and 0 is returned. The sizes are in
  // centimetres: 21.0 by 29.7 becomes about 595.2 by 841.8 points.
  if (!Holds(m_document) || m_application.GetActivePrinter().IsEmpty()) return 0;
  // 0.03528 cm to the point, as the reports have always been laid out.
  m_pageSetup.SetPageWidth(static_cast<float>(width / 0.03528));
  m_pageSetup.SetPageHeight(static_cast<float>(height / 0.03528));
  return 1;
}

int CKTWordCal::SetPaperSize(long paperSize) {
  if (!Holds(m_document) || m_application.GetActivePrinter().IsEmpty()) return 0;
  // Here paperSize is one of Word's paper size constants, not a measure; the overload with two
  // doubles takes centimetres.
  m_pageSetup.SetPaperSize(paperSize);
  return 1;
}

int CKTWordCal::SetPageOrient(long orientation) {
  if (!Holds(m_document) || m_application.GetActivePrinter().IsEmpty()) return 0;
  m_pageSetup.SetOrientation(orientation);
  return 1;
}

// --- Text, selection and bookmarks

int CKTWordCal::TypeAtEnd(const CString& text) {
  // The buffer is filled before the selection is looked for, so it holds the text even when the
  // call then returns 0.
  KeepStart(g_wordTextBuffer, text);
  // Collapses the selection at the end of the document first. SetText replaces what is selected,
  // so without this step it would overwrite text chosen or typed before.
  MoveSelectionMarkEnd();
  KTWord::Selection selection;
  if (!GetSelection(selection)) return 0;
  selection.SetText(text);
  return 1;
}

int CKTWordCal::WriteText(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  CString text;
  // The arguments must match the format's placeholders, since nothing checks them. Text that may
  // itself contain a percent sign belongs in an argument, not in format.
  text.FormatV(format, args);  // only bad_alloc escapes it
  va_end(args);
  return TypeAtEnd(text);
}

// Walks the bookmarks by index and compares names exactly. With lastMatch it goes on to the end,
// each hit replacing and releasing the one before; otherwise it stops at the first.
LPDISPATCH CKTWordCal::BookmarkRange(const wchar_t* name, bool lastMatch) {
  KTWord::Range range;
  // Bookmarks go by a 16-bit index: the walk ends where it would wrap.
  for (long i = 1; i <= SHRT_MAX && i <= m_bookmarks.GetCount(); ++i) {
    COleVariant index = Short(static_cast<short>(i));
    KTWord::Bookmark bookmark(m_bookmarks.Item(&index));
    if (bookmark.GetName().Compare(name) != 0) continue;
    range.AttachDispatch(bookmark.GetRange(), TRUE);
    if (!lastMatch) break;
  }
  // Hands the reference over instead of releasing it with the local wrapper; the caller must
  // attach it. NULL means that no name matched.
  return range.DetachDispatch();
}

int CKTWordCal::WriteText(const wchar_t* bookmark, CString text) {
  // A two-argument call that passes a CString comes here, since an ellipsis ranks last in overload
  // resolution. The text goes in as it is, without formatting, and neither the selection nor
  // g_wordTextBuffer changes.
  KTWord::Range range(BookmarkRange(bookmark, true));
  if (!Holds(range)) return 0;
  range.SetText(text);
  return 1;
}

int CKTWordCal::ImportTextFile(const wchar_t* path) {
  // Read as bytes and decoded whole, so that a UTF-16 file survives; the
  // line ends and Ctrl-Z are then taken as a text-mode read takes them.
  CStdioFile file(path, CFile::typeBinary);
  const ULONGLONG length = file.GetLength();
  std::string bytes;
  // A length too great for memory gives 0. Failures to open or read the file come out as file
  // exceptions instead, so callers have two kinds of failure to handle.
  try {
    bytes.resize(length);
  } catch (const std::exception&) {  // bad_alloc, or beyond what a string holds
    return 0;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // Read counts in UINT while the length can be 64 bits wide, hence pieces of at most 1 GiB. A
    // short read is fine, as the loop resumes at done; an empty file skips it altogether.
    const UINT chunk = static_cast<UINT>(std::min<size_t>(bytes.size() - done, 1u << 30));
    const UINT got = file.Read(&bytes[done], chunk);
    if (got == 0) break;
    done += got;
  }
  // A file that shrank while it was read is not written in part.
  if (done != bytes.size()) AfxThrowFileException(CFileException::endOfFile, -1, path);
  std::wstring text = zeqx::DecodeText(bytes);
  // Searched after decoding: in UTF-16 bytes, 0x1A can be half of an ordinary character and would
  // cut the text short.
  const size_t end = text.find(L'\x1A');
  if (end != std::wstring::npos) text.resize(end);
  std::wstring folded;
  folded.reserve(text.size());
  for (size_t k = 0; k < text.size(); ++k) {
    // Drops a CR only when an LF follows: "a\r\nb\rc" becomes "a\nb\rc". The size test keeps a CR
    // at the very end from reading past the text.
    if (text[k] == L'\r' && k + 1 < text.size() && text[k + 1] == L'\n') continue;
    folded += text[k];
  }
  return TypeAtEnd(CString(std::move(folded)));
}

int CKTWordCal::ImportDocFile(const wchar_t* path) {
  // The file goes in at the end of the document, whatever was selected. An empty range argument
  // asks for the whole file, with no conversion prompt and no link back to it.
  MoveSelectionMarkEnd();
  KTWord::Selection selection;
  if (!GetSelection(selection)) return 0;
  COleVariant range = Text(L""), no = Bool(false);
  selection.InsertFile(path != nullptr ? path : L"", &range, &no, &no, &no);
  return 1;
}

int CKTWordCal::WriteNewLine() {
  // The typed line break is still selected after TypeAtEnd; the move that follows collapses the
  // selection behind it, so the next write does not replace it.
  TypeAtEnd(CString(L"\n"));
  return MoveSelectionMarkEnd();
}

int CKTWordCal::GetSelection(KTWord::Selection& selection) {
  // Attaching releases what the wrapper held, so one wrapper can be refreshed repeatedly. It ends
  // up empty when no document is open.
  selection.AttachDispatch(m_application.GetSelection(), TRUE);
  return Holds(selection) ? 1 : 0;
}

int CKTWordCal::MoveSelectionMarkStart() {
  KTWord::Selection selection;
  GetSelection(selection);
  COleVariant unit = Long(Word::wdStory), extend = Long(Word::wdMove);
  // Returns 1 only if the insertion point moved, so 0 can also mean that it was at the start
  // already.
  return selection.HomeKey(&unit, &extend) != 0 ? 1 : 0;
}

int CKTWordCal::MoveSelectionMarkEnd() {
  KTWord::Selection selection;
  GetSelection(selection);
  COleVariant unit = Long(Word::wdStory), extend = Long(Word::wdMove);
  return selection.EndKey(&unit, &extend) != 0 ? 1 : 0;
}

int CKTWordCal::SetStyle(const wchar_t* styleName, int newLine) {
  // The style is looked up in the document first, so an unknown name gives 0 and the selection
  // stays untouched. The comparison is exact and uses Word's localised names.
  KTWord::Styles styles(m_document.GetStyles());
  bool found = false;
  for (long i = 1; !found && i <= styles.GetCount(); ++i) {
    COleVariant index = Long(i);
    KTWord::Style style(styles.Item(&index));
    found = style.GetNameLocal().Compare(styleName) == 0;
  }
  if (!found) return 0;
  KTWord::Selection selection;
  GetSelection(selection);
  COleVariant name = Text(styleName);
  selection.SetStyle(&name);
  // Once WriteNewLine has moved to the document's end, clearing the formatting there keeps the
  // style from running on into the text that follows.
  if (newLine != 0) {
    WriteNewLine();
    GetSelection(selection);
    selection.ClearFormatting();
  }
  return Holds(selection) ? 1 : 0;
}

int CKTWordCal::SetFont(long colorIndex) {
  KTWord::Selection selection;
  if (!GetSelection(selection)) return 0;
  KTWord::_Font font(selection.GetFont());
  if (!Holds(font)) return 0;
  // Colour is the one property changed here, and it applies to the current selection; name and
  // raised or lowered text have their own methods.
  font.SetColorIndex(colorIndex);
  return 1;
}

int CKTWordCal::GetCurSelectionFont(KTWord::_Font& font) {
  KTWord::Selection selection;
  if (!GetSelection(selection)) return 0;
  font.AttachDispatch(selection.GetFont(), TRUE);
  return Holds(font) ? 1 : 0;
}

int CKTWordCal::SetNewFontName(const wchar_t* fontName) {
  KTWord::_Font font;
  if (!GetCurSelectionFont(font)) return 0;
  font.SetName(fontName);
  return 1;
}

int CKTWordCal::SetSubscriptOrSuperscript(int subscript, int value) {
  KTWord::_Font font;
  if (!GetCurSelectionFont(font)) return 0;
  // subscript selects which property is set and value is what it gets, so (1, 0) clears subscript
  // and (0, 1) sets superscript.
  if (subscript != 0) {
    font.SetSubscript(value);
  } else {
    font.SetSuperscript(value);
  }
  return 1;
}

int CKTWordCal::SetParagraphFormat(int alignment, double leftIndent, double firstLineIndent) {
  KTWord::Selection selection;
  if (!GetSelection(selection)) return 0;
  KTWord::_ParagraphFormat format(selection.GetParagraphFormat());
  // A left indent of 2 cm becomes 56.7 points. The changed format is then assigned back to the
  // selection as a whole.
  format.SetAlignment(alignment);
  // 28.35 points to the centimetre, as the reports' indents have always been.
  format.SetLeftIndent(static_cast<float>(28.35 * leftIndent));
  format.SetFirstLineIndent(static_cast<float>(28.35 * firstLineIndent));
  selection.SetParagraphFormat(format.m_lpDispatch);
  return 1;
}

int CKTWordCal::FindStr(wchar_t* text, bool forward) {
  KTWord::Selection selection;
  if (!GetSelection(selection) || text == nullptr) return 0;
  KTWord::Find find(selection.GetFind());
  COleVariant findText = Text(text), one = Short(1), zero = Short(0), direction = Short(forward ? 1 : 0),
              wrap = Short(static_cast<short>(Word::wdFindContinue)), missing = Missing();
  if (!find.Execute(&findText, &one, &one, &zero, &zero, &zero, &direction, &wrap, &zero, &missing, &missing,
                    &missing, &missing, &missing, &missing)) {
    return 0;
  }
  COleVariant unit = Short(Word::wdCharacter), count = Short(1), extend = Short(Word::wdMove);
  // A hit leaves the found text selected. Moving left by one without extending collapses the
  // selection to the start of the hit, so text typed next goes before it and does not replace it.
  selection.MoveLeft(&unit, &count, &extend);
  return 1;
}

bool CKTWordCal::DeleteRange(CString bookmark) {
  KTWord::Bookmarks bookmarks(m_document.GetBookmarks());
  // Asked first because Item raises for an unknown name. A bookmark at 120 to 120 exists but
  // encloses nothing, so it counts as success below with no deletion.
  if (!bookmarks.Exists(bookmark)) return false;
  COleVariant name = Text(bookmark);
  KTWord::Bookmark found(bookmarks.Item(&name));
  if (!Holds(found)) return false;
  KTWord::Range range(found.GetRange());
  // Deleting a collapsed range would take the character after it.
  if (range.GetStart() == range.GetEnd()) return true;
  COleVariant unit = Long(Word::wdCharacter), count = Long(1);
  range.Delete(&unit, &count);
  return true;
}

int CKTWordCal::FindFormularAndPateToCutPanel(const wchar_t* bookmark) {
  // Takes the first match and copies it to the clipboard for PasteCurCutPanelVal. Whatever else
  // copies in between replaces it.
  KTWord::Range range(BookmarkRange(bookmark, false));
  if (!Holds(range)) return 0;
  range.Copy();
  return 1;
}

void CKTWordCal::PasteCurCutPanelVal() {
  KTWord::Selection selection;
  // Pastes over the current selection, so place the insertion point before the call.
  if (GetSelection(selection)) selection.Paste();
}

void CKTWordCal::Test() {
  KTWord::Selection selection;
  if (!Holds(m_application) || !GetSelection(selection)) return;
  KTWord::InlineShapes shapes(m_document.GetInlineShapes());
  const long count = shapes.GetCount();
  for (long i = 1; i <= count; ++i) {
    KTWord::InlineShape shape(shapes.Item(i));
    shape.GetAlternativeText();
  }
}

// --- Tables

int CKTWordCal::WriteTable(long rows, long columns, KTWord::Table& table) {
  // Emptied first, so that after a failure the caller does not go on writing into the table of an
  // earlier call.
  table.ReleaseDispatch();
  MoveSelectionMarkEnd();
  KTWord::Selection selection;
  GetSelection(selection);
  KTWord::Range range(selection.GetRange());
  COleVariant behavior = Long(2), autoFit = Long(Word::wdAutoFitWindow);
  // The table goes in at the document's end through m_tables, which CreateDocument or OpenDocument
  // must have attached; otherwise Add gives NULL and the result is 0.
  table.AttachDispatch(m_tables.Add(range.m_lpDispatch, rows, columns, &behavior, &autoFit), TRUE);
  return Holds(table) ? 1 : 0;
}

int CKTWordCal::WriteTableCellText(KTWord::Table& table, long row, long column, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  CString text;
  text.FormatV(format, args);  // only bad_alloc escapes it
  va_end(args);
  KeepStart(g_wordCellTextBuffer, text);
  if (!HasCell(table, row, column)) return 0;
  KTWord::Cell cell(table.Cell(row, column));
  KTWord::Range range(cell.GetRange());
  range.SetText(text);
  // Leaves the cell selected, so SetFont, SetNewFontName or SetParagraphFormat called next formats
  // this cell. Calls that type at the document's end move the selection away again.
  range.Select();
  return Holds(range) ? 1 : 0;
}

int CKTWordCal::MergeCells(KTWord::Table& table, long firstRow, long firstColumn, long lastRow, long lastColumn) {
  // The cell to merge with is looked up anew before each merge. A merge
  // across renumbers the cells after it, so the next one is always at
  // first column + 1; a merge down leaves the rows as they are and the
  // merged rows no longer have a cell of their own there, so the next one
  // is the row below the block merged so far.
  auto merge = [&table](long row, long column, long times, bool down) {
    KTWord::Cell cell(table.Cell(row, column));
    if (!Holds(cell)) return false;
    for (long k = 0; k < times; ++k) {
      KTWord::Cell next(down ? table.Cell(row + 1 + k, column) : table.Cell(row, column + 1));
      if (!Holds(next)) return false;
      cell.Merge(next.m_lpDispatch);
    }
    return true;
  };
  // Each row is first reduced to one cell in firstColumn, then those cells are joined downwards.
  // The order matters: the downward step relies on every row having its single wide cell there. A
  // 0 part way leaves the merges already made.
  for (long row = firstRow; row <= lastRow; ++row) {
    if (!merge(row, firstColumn, lastColumn - firstColumn, false)) return 0;
  }
  return merge(firstRow, firstColumn, lastRow - firstRow, true) ? 1 : 0;
}

int CKTWordCal::SplitCells(KTWord::Table& table, long row, long column, long rows, long columns) {
  // Word's refusal of this position reaches the caller as an exception. Splitting renumbers the
  // cells that follow, so do not reuse positions worked out before.
  KTWord::Cell cell(table.Cell(row, column));
  if (!Holds(cell)) return 0;
  COleVariant numRows = Long(rows), numColumns = Long(columns);
  cell.Split(&numRows, &numColumns);
  return 1;
}

int CKTWordCal::SetOutsideLineStyle(KTWord::Table& table, long lineStyle) {
  KTWord::Borders borders(table.GetBorders());
  if (!Holds(borders)) return 0;
  borders.SetOutsideLineStyle(lineStyle);
  return 1;
}

int CKTWordCal::SetInsideLineStyle(KTWord::Table& table, long lineStyle) {
  KTWord::Borders borders(table.GetBorders());
  if (!Holds(borders)) return 0;
  borders.SetInsideLineStyle(lineStyle);
  return 1;
}

int CKTWordCal::SetTableVerticalAlignment(KTWord::Table& table, long row, long column, long alignment) {
  if (!HasCell(table, row, column)) return 0;
  KTWord::Cell cell(table.Cell(row, column));
  if (!Holds(cell)) return 0;
  cell.SetVerticalAlignment(alignment);
  return 1;
}

int CKTWordCal::SetTabCellWidth(KTWord::Table& table, long row, long column, long width) {
  KTWord::Cell cell(table.Cell(row, column));
  if (!Holds(cell)) return 0;
  // The width is in whole points and is passed on unconverted, unlike the centimetres of the paper
  // size.
  cell.SetWidth(static_cast<float>(width));
  return 1;
}

int CKTWordCal::SetTabColumnWidth(KTWord::Table& table, long column, long width) {
  // Works while Word still gives single columns, that is before cells of differing widths arise
  // from merging or splitting.
  KTWord::Column found(ColumnOf(table, column));
  if (!Holds(found)) return 0;
  found.SetWidth(static_cast<float>(width));
  return 1;
}

int CKTWordCal::SetTabColGroundColor(KTWord::Table& table, long column, long colorIndex) {
  KTWord::Column found(ColumnOf(table, column));
  if (!Holds(found)) return 0;
  return SetShadingColor(found.GetShading(), colorIndex);
}

int CKTWordCal::SetTabRowGroundColor(KTWord::Table& table, long row, long colorIndex) {
  // Rows must still be reachable one by one, so colour them before MergeCells joins cells
  // downwards.
  KTWord::Row found(RowOf(table, row));
  if (!Holds(found)) return 0;
  return SetShadingColor(found.GetShading(), colorIndex);
}

int CKTWordCal::SetTabCellGroundColor(KTWord::Table& table, long row, long column, long colorIndex) {
  KTWord::Cell cell(table.Cell(row, column));
  if (!Holds(cell)) return 0;
  return SetShadingColor(cell.GetShading(), colorIndex);
}

int CKTWordCal::InsertTableCellPictuer(KTWord::Table& table, long row, long column, const wchar_t* picturePath) {
  if (!HasCell(table, row, column)) return 0;
  KTWord::Cell cell(table.Cell(row, column));
  if (!Holds(cell)) return 0;
  KTWord::Range range(cell.GetRange());
  KTWord::InlineShapes shapes(range.GetInlineShapes());
  KTWord::Range target(cell.GetRange());
  // The range passed is the cell's own, so the picture lands in the cell wherever the selection
  // stands.
  AddPicture(shapes, picturePath, target.m_lpDispatch);
  return 1;
}

bool CKTWordCal::FillTable(int number, int startRow, int startColumn,
                           const std::vector<std::vector<CString>>& data) {
  if (!Holds(m_document)) return false;
  KTWord::Tables tables(m_document.GetTables());
  // Tables are numbered from 1 in document order, so adding one earlier in the text shifts the
  // numbers after it.
  if (number < 1 || number > tables.GetCount()) return false;
  KTWord::Table table(tables.Item(number));
  if (!Holds(table)) return false;
  KTWord::Rows rows(table.GetRows());
  KTWord::Columns columns(table.GetColumns());
  // Filling ends at the table's edge or at the end of the data, whichever comes first. With
  // startRow 2 in a table of 3 rows, data rows 0 and 1 are written and a third is left out; the
  // result is still true.
  for (long row = startRow; row <= rows.GetCount(); ++row) {
    const size_t dataRow = static_cast<size_t>(row - startRow);
    if (dataRow >= data.size()) break;
    const std::vector<CString>& texts = data[dataRow];
    for (long column = startColumn; column <= columns.GetCount(); ++column) {
      const size_t dataColumn = static_cast<size_t>(column - startColumn);
      // Ends this row only, so rows of data may differ in length and the remaining cells keep
      // their content.
      if (dataColumn >= texts.size()) break;
      KTWord::Cell cell(table.Cell(row, column));
      KTWord::Range range(cell.GetRange());
      // Each temporary wrapper releases its font at the end of its statement, so a large table
      // does not pile up references.
      KTWord::_Font(range.GetFont()).SetSize(10.0f);
      KTWord::_Font(range.GetFont()).SetName(L"宋体");
      KTWord::_Font(range.GetFont()).SetBold(0);
      // Adds behind what the cell holds, so existing text stays and filling the same cells twice
      // gives both texts.
      range.InsertAfter(texts[dataColumn]);
      KTWord::Paragraphs(range.GetParagraphs()).SetAlignment(Word::wdAlignParagraphLeft);
    }
  }
  return true;
}

// --- Pictures and indexes

int CKTWordCal::InsertPictuer(const wchar_t* picturePath) {
  // Starts a new line at the end of the document and leaves the insertion point there, which is
  // where the picture then goes.
  WriteNewLine();
  KTWord::Selection selection;
  if (!GetSelection(selection)) return 0;
  KTWord::InlineShapes shapes(selection.GetInlineShapes());
  KTWord::Range range(selection.GetRange());
  AddPicture(shapes, picturePath, range.m_lpDispatch);
  return 1;
}

int CKTWordCal::InsertPictuer(const wchar_t* bookmark, const wchar_t* picturePath) {
  KTWord::Range range(BookmarkRange(bookmark, true));
  if (!Holds(range)) return 0;
  KTWord::InlineShapes shapes(range.GetInlineShapes());
  AddPicture(shapes, picturePath, range.m_lpDispatch);
  KTWord::Paragraphs paragraphs(range.GetParagraphs());
  // Centres the whole paragraph that holds the bookmark, including other text in it.
  if (paragraphs.GetCount() > 0) paragraphs.SetAlignment(Word::wdAlignParagraphCenter);
  return 1;
}

bool CKTWordCal::DeletePicture(CString shapeName) {
  if (!Holds(m_document)) return false;
  KTWord::Shapes shapes(m_document.GetShapes());
  COleVariant name = Text(shapeName);
  // Reaches floating shapes only, by name; pictures added by InsertPictuer are inline and not in
  // this collection. An unknown name makes Word raise, while false stands for a missing document
  // or an empty result.
  KTWord::Shape shape(shapes.Item(&name));
  if (!Holds(shape)) return false;
  shape.Delete();
  return true;
}

int CKTWordCal::InsertIndexes() {
  if (!Holds(m_application)) return 0;
  KTWord::Selection selection;
  if (!GetSelection(selection)) return 0;
  COleVariant breakType = Long(Word::wdPageBreak);
  // The break goes in at the current selection, so the caller's insertion point decides where the
  // page ends.
  selection.InsertBreak(&breakType);
  MoveSelectionMarkStart();
  // One insertion range at the start serves both indexes.
  KTWord::Range range(selection.GetRange());
  // Moves the selection to the document's end. The range was taken before that and keeps its place
  // at the start, which is why both Add calls use it and not the selection.
  WriteNewLine();
  {
    KTWord::TablesOfFigures figures(m_document.GetTablesOfFigures());
    COleVariant caption = Text(L"图表"), one = Short(1), zero = Short(0), upper = Long(1), lower = Long(3),
                tableId = Missing(), added = Text(L"");
    // Collects the captions labelled by caption, with page numbers aligned right. The returned
    // index is wrapped just so that its reference is released.
    COleDispatchDriver figure(figures.Add(range.m_lpDispatch, &caption, &one, &zero, &upper, &lower, &one, &tableId,
                                          &one, &one, &added, &one, &one));
  }
  WriteNewLine();
  {
    KTWord::TablesOfContents contents(m_document.GetTablesOfContents());
    COleVariant one = Short(1), zero = Short(0), upper = Long(1), lower = Long(3), tableId = Missing(),
                added = Text(L"");
    // Built from heading styles of levels 1 to 3, again with page numbers on the right.
    COleDispatchDriver toc(contents.Add(range.m_lpDispatch, &one, &upper, &lower, &one, &tableId, &one, &one, &added,
                                        &zero, &one, &one));
    contents.SetFormat(Word::wdTOCTemplate);
  }
  KTWord::Sections sections(selection.GetSections());
  // Item 1 is the first section that the selection touches, and its primary footer gets the page
  // numbers.
  KTWord::Section section(sections.Item(1));
  KTWord::HeadersFooters footers(section.GetFooters());
  KTWord::HeaderFooter footer(footers.Item(Word::wdHeaderFooterPrimary));
  KTWord::PageNumbers numbers(footer.GetPageNumbers());
  // Right-aligned, and shown on the first page too.
  COleVariant alignment = Long(Word::wdAlignPageNumberRight), firstPage = Short(1);
  COleDispatchDriver number(numbers.Add(&alignment, &firstPage));
  return 1;
}

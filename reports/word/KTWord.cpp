// The KTWord wrappers' members: each one InvokeHelper call with the DISPID,
// kind, result type and argument types of Word's contract.
#include "reports/word/KTWord.h"

#include "platform/interfaces/Word.h"

namespace KTWord {
namespace {

// The VTS_ macros and kCodes are char strings, while InvokeHelper reads the argument description
// as bytes up to a zero. Only the pointer type changes and nothing is copied, so the codes must
// last until the call returns, as literals and static arrays do.
const BYTE* Params(const char* codes) { return reinterpret_cast<const BYTE*>(codes); }

// The result starts null, so a call that leaves it unwritten gives null and not an indeterminate
// pointer. A returned pointer carries a reference that the caller owns and must release, usually
// by attaching it to a wrapper; calling a getter twice yields two references to release. Nothing
// is caught here, so the exception MFC raises for a failed call reaches the caller.
LPDISPATCH GetObject(COleDispatchDriver& driver, DISPID id) {
  LPDISPATCH result = nullptr;
  driver.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
  return result;
}

// InvokeHelper gets an untyped result pointer and learns what lies behind it from the VARTYPE
// alone. VT_I4 and the long variable therefore have to change together; a mismatch compiles but
// writes the wrong size or form.
long GetLong(COleDispatchDriver& driver, DISPID id) {
  long result = 0;
  driver.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
  return result;
}

// For VT_BSTR, InvokeHelper expects a CString behind the result pointer, fills it and frees the
// BSTR it received, so callers have nothing to free. A wrapper class that gained a member named
// GetText would hide this helper inside its own members; the same holds for the other helpers.
CString GetText(COleDispatchDriver& driver, DISPID id) {
  CString result;
  driver.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
  return result;
}

// A method with only VARIANT* arguments (as many as given) and a result of
// type vt in *result.
template <class... Arg>
void CallByReference(COleDispatchDriver& driver, DISPID id, VARTYPE vt, void* result, Arg*... args) {
  // Builds one code for each argument: 0x4C is VT_VARIANT (0x0C) plus MFC's by-reference bit
  // (0x40), so three arguments give 4C 4C 4C 00. The sizeof only names the pack so that it
  // expands; its value is discarded. The type is not checked: a pointer to something other than a
  // VARIANT would compile and still be described as one.
  static const char kCodes[] = {(static_cast<void>(sizeof(Arg)), '\x4C')..., '\0'};
  driver.InvokeHelper(id, DISPATCH_METHOD, vt, result, Params(kCodes), args...);
}

// The form of CallByReference for members that return an object. The ownership rule of GetObject
// applies: the caller releases what it gets.
template <class... Arg>
LPDISPATCH ObjectByReference(COleDispatchDriver& driver, DISPID id, Arg*... args) {
  LPDISPATCH result = nullptr;
  CallByReference(driver, id, VT_DISPATCH, &result, args...);
  return result;
}

// Calls the collection's default member, DISPID_VALUE (0), instead of a named Item id, with the
// index passed by value. It suits only collections whose default member is Item with a plain
// number; those that take a VARIANT* index go through ObjectByReference. Word counts from 1, so
// index 0 is refused.
LPDISPATCH ItemByNumber(COleDispatchDriver& driver, long index) {
  LPDISPATCH result = nullptr;
  driver.InvokeHelper(DISPID_VALUE, DISPATCH_METHOD, VT_DISPATCH, &result, Params(VTS_I4), index);
  return result;
}

// For members without arguments or result: the null code string means no arguments, and VT_EMPTY
// means that the null result pointer is not written.
void Method(COleDispatchDriver& driver, DISPID id) { driver.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

}  // namespace

// --- _Application

LPDISPATCH _Application::GetDocuments() { return GetObject(*this, Word::_Application::Documents); }
LPDISPATCH _Application::GetSelection() { return GetObject(*this, Word::_Application::Selection); }
// For VT_BOOL, MFC translates between BOOL and VARIANT_BOOL: any nonzero value reaches Word as -1,
// and GetVisible gets back TRUE (1), not -1.
void _Application::SetVisible(BOOL visible) { SetProperty(Word::_Application::Visible, VT_BOOL, visible); }
BOOL _Application::GetVisible() {
  BOOL result = FALSE;
  GetProperty(Word::_Application::Visible, VT_BOOL, &result);
  return result;
}
void _Application::SetWindowState(long state) { SetProperty(Word::_Application::WindowState, VT_I4, state); }
CString _Application::GetActivePrinter() { return GetText(*this, Word::_Application::ActivePrinter); }
// Quitting ends Word but leaves this wrapper's pointer attached, so the reference still has to be
// released and further calls through it fail. An argument to be left out is still passed, as a
// VARIANT of type VT_ERROR holding DISP_E_PARAMNOTFOUND, because the code string describes all
// three.
void _Application::Quit(VARIANT* saveChanges, VARIANT* originalFormat, VARIANT* routeDocument) {
  CallByReference(*this, Word::_Application::Quit, VT_EMPTY, nullptr, saveChanges, originalFormat, routeDocument);
}

// --- Documents

long Documents::GetCount() { return GetLong(*this, Word::Documents::Count); }
// The index is a VARIANT, so it can hold a number or a document name.
LPDISPATCH Documents::Item(VARIANT* index) { return ObjectByReference(*this, Word::Documents::Item, index); }
LPDISPATCH Documents::Add(VARIANT* templatePath, VARIANT* newTemplate, VARIANT* documentType, VARIANT* visible) {
  return ObjectByReference(*this, Word::Documents::Add, templatePath, newTemplate, documentType, visible);
}
// All 16 arguments go by position, and since they share one type the compiler cannot notice two
// that are swapped. Keep the order here and in the forwarding call identical.
LPDISPATCH Documents::Open(VARIANT* fileName, VARIANT* confirmConversions, VARIANT* readOnly,
                           VARIANT* addToRecentFiles, VARIANT* passwordDocument, VARIANT* passwordTemplate,
                           VARIANT* revert, VARIANT* writePasswordDocument, VARIANT* writePasswordTemplate,
                           VARIANT* format, VARIANT* encoding, VARIANT* visible, VARIANT* openAndRepair,
                           VARIANT* documentDirection, VARIANT* noEncodingDialog, VARIANT* xmlTransform) {
  return ObjectByReference(*this, Word::Documents::Open, fileName, confirmConversions, readOnly, addToRecentFiles,
                           passwordDocument, passwordTemplate, revert, writePasswordDocument,
                           writePasswordTemplate, format, encoding, visible, openAndRepair, documentDirection,
                           noEncodingDialog, xmlTransform);
}

// --- _Document

CString _Document::GetFullName() { return GetText(*this, Word::_Document::FullName); }
LPDISPATCH _Document::GetPageSetup() { return GetObject(*this, Word::_Document::PageSetup); }
LPDISPATCH _Document::GetTables() { return GetObject(*this, Word::_Document::Tables); }
LPDISPATCH _Document::GetBookmarks() { return GetObject(*this, Word::_Document::Bookmarks); }
LPDISPATCH _Document::GetStyles() { return GetObject(*this, Word::_Document::Styles); }
LPDISPATCH _Document::GetInlineShapes() { return GetObject(*this, Word::_Document::InlineShapes); }
LPDISPATCH _Document::GetShapes() { return GetObject(*this, Word::_Document::Shapes); }
LPDISPATCH _Document::GetTablesOfFigures() { return GetObject(*this, Word::_Document::TablesOfFigures); }
LPDISPATCH _Document::GetTablesOfContents() { return GetObject(*this, Word::_Document::TablesOfContents); }
// Like Documents::Open, 16 VARIANT pointers matched by position alone. fileFormat decides what is
// written, not the extension in fileName.
void _Document::SaveAs(VARIANT* fileName, VARIANT* fileFormat, VARIANT* lockComments, VARIANT* password,
                       VARIANT* addToRecentFiles, VARIANT* writePassword, VARIANT* readOnlyRecommended,
                       VARIANT* embedTrueTypeFonts, VARIANT* saveNativePictureFormat, VARIANT* saveFormsData,
                       VARIANT* saveAsAOCELetter, VARIANT* encoding, VARIANT* insertLineBreaks,
                       VARIANT* allowSubstitutions, VARIANT* lineEnding, VARIANT* addBiDiMarks) {
  CallByReference(*this, Word::_Document::SaveAs, VT_EMPTY, nullptr, fileName, fileFormat, lockComments, password,
                  addToRecentFiles, writePassword, readOnlyRecommended, embedTrueTypeFonts, saveNativePictureFormat,
                  saveFormsData, saveAsAOCELetter, encoding, insertLineBreaks, allowSubstitutions, lineEnding,
                  addBiDiMarks);
}

// --- PageSetup

void PageSetup::SetPageWidth(float points) { SetProperty(Word::PageSetup::PageWidth, VT_R4, points); }
// Lengths are in points, 72 to the inch: A4's 297 mm is 297 / 25.4 * 72, about 841.9. The float is
// promoted to double in the variable argument list; VT_R4 makes MFC read a double and narrow it
// again.
void PageSetup::SetPageHeight(float points) { SetProperty(Word::PageSetup::PageHeight, VT_R4, points); }
void PageSetup::SetPaperSize(long size) { SetProperty(Word::PageSetup::PaperSize, VT_I4, size); }
void PageSetup::SetOrientation(long orientation) { SetProperty(Word::PageSetup::Orientation, VT_I4, orientation); }

// --- Selection

void Selection::SetText(LPCTSTR text) { SetProperty(Word::Selection::Text, VT_BSTR, text); }
// The returned long is how far Word moved; 0 means that the selection did not move, which is no
// failure. Failures arrive as exceptions.
long Selection::HomeKey(VARIANT* unit, VARIANT* extend) {
  long moved = 0;
  CallByReference(*this, Word::Selection::HomeKey, VT_I4, &moved, unit, extend);
  return moved;
}
long Selection::EndKey(VARIANT* unit, VARIANT* extend) {
  long moved = 0;
  CallByReference(*this, Word::Selection::EndKey, VT_I4, &moved, unit, extend);
  return moved;
}
long Selection::MoveLeft(VARIANT* unit, VARIANT* count, VARIANT* extend) {
  long moved = 0;
  CallByReference(*this, Word::Selection::MoveLeft, VT_I4, &moved, unit, count, extend);
  return moved;
}
// Mixed argument types rule out CallByReference, so the codes are written by hand: one VTS_BSTR,
// then four VTS_PVARIANT, joined into one literal. Codes and arguments must agree in number, order
// and type, since InvokeHelper reads its variable arguments by the codes and the compiler checks
// neither.
void Selection::InsertFile(LPCTSTR fileName, VARIANT* range, VARIANT* confirmConversions, VARIANT* link,
                           VARIANT* attachment) {
  InvokeHelper(Word::Selection::InsertFile, DISPATCH_METHOD, VT_EMPTY, nullptr,
               Params(VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT), fileName, range,
               confirmConversions, link, attachment);
}
// The style goes as a VARIANT by reference, so it may hold a style's name, a built-in style number
// or a style object.
void Selection::SetStyle(VARIANT* style) { SetProperty(Word::Selection::Style, VT_BYREF | VT_VARIANT, style); }
void Selection::ClearFormatting() { Method(*this, Word::Selection::ClearFormatting); }
LPDISPATCH Selection::GetFont() { return GetObject(*this, Word::Selection::Font); }
LPDISPATCH Selection::GetParagraphFormat() { return GetObject(*this, Word::Selection::ParagraphFormat); }
// MFC's SetProperty sends VT_DISPATCH as a put by reference (DISPATCH_PROPERTYPUTREF), unlike the
// plain put of the other types. The caller keeps its own reference to format.
void Selection::SetParagraphFormat(LPDISPATCH format) {
  SetProperty(Word::Selection::ParagraphFormat, VT_DISPATCH, format);
}
LPDISPATCH Selection::GetFind() { return GetObject(*this, Word::Selection::Find); }
// Takes whatever the clipboard holds at that moment. After Range::Copy, anything that writes to
// the clipboard before this call changes what is pasted.
void Selection::Paste() { Method(*this, Word::Selection::Paste); }
LPDISPATCH Selection::GetRange() { return GetObject(*this, Word::Selection::Range); }
LPDISPATCH Selection::GetInlineShapes() { return GetObject(*this, Word::Selection::InlineShapes); }
LPDISPATCH Selection::GetSections() { return GetObject(*this, Word::Selection::Sections); }
// The VARIANT holds a WdBreakType number, for example 7 for a page break.
void Selection::InsertBreak(VARIANT* type) {
  CallByReference(*this, Word::Selection::InsertBreak, VT_EMPTY, nullptr, type);
}

// --- Find

BOOL Find::Execute(VARIANT* findText, VARIANT* matchCase, VARIANT* matchWholeWord, VARIANT* matchWildcards,
                   VARIANT* matchSoundsLike, VARIANT* matchAllWordForms, VARIANT* forward, VARIANT* wrap,
                   VARIANT* format, VARIANT* replaceWith, VARIANT* replace, VARIANT* matchKashida,
                   VARIANT* matchDiacritics, VARIANT* matchAlefHamza, VARIANT* matchControl) {
  // Starts as FALSE, so a result left unwritten reads as not found. Text that is not found is a
  // normal FALSE, not an exception. On a Find taken from Selection::GetFind, a match becomes the
  // new selection, so later Selection calls act on it.
  BOOL found = FALSE;
  CallByReference(*this, Word::Find::Execute, VT_BOOL, &found, findText, matchCase, matchWholeWord, matchWildcards,
                  matchSoundsLike, matchAllWordForms, forward, wrap, format, replaceWith, replace, matchKashida,
                  matchDiacritics, matchAlefHamza, matchControl);
  return found;
}

// --- Styles, Style

long Styles::GetCount() { return GetLong(*this, Word::Styles::Count); }
LPDISPATCH Styles::Item(VARIANT* index) { return ObjectByReference(*this, Word::Styles::Item, index); }
CString Style::GetNameLocal() { return GetText(*this, Word::Style::NameLocal); }

// --- _Font, _ParagraphFormat

void _Font::SetColorIndex(long index) { SetProperty(Word::_Font::ColorIndex, VT_I4, index); }
void _Font::SetName(LPCTSTR name) { SetProperty(Word::_Font::Name, VT_BSTR, name); }
// Subscript, Superscript and Bold are Longs in Word, not booleans, because reading them can also
// give "mixed". The value passes unconverted, without the mapping to -1 that SetVisible gets;
// Word's own true is -1.
void _Font::SetSubscript(long value) { SetProperty(Word::_Font::Subscript, VT_I4, value); }
void _Font::SetSuperscript(long value) { SetProperty(Word::_Font::Superscript, VT_I4, value); }
void _Font::SetSize(float points) { SetProperty(Word::_Font::Size, VT_R4, points); }
void _Font::SetBold(long value) { SetProperty(Word::_Font::Bold, VT_I4, value); }

void _ParagraphFormat::SetAlignment(long alignment) {
  SetProperty(Word::_ParagraphFormat::Alignment, VT_I4, alignment);
}
void _ParagraphFormat::SetLeftIndent(float points) { SetProperty(Word::_ParagraphFormat::LeftIndent, VT_R4, points); }
// A negative value makes a hanging indent, counted from the left indent: with LeftIndent 36 and
// -18 here, the first line starts at 18 points and the rest at 36.
void _ParagraphFormat::SetFirstLineIndent(float points) {
  SetProperty(Word::_ParagraphFormat::FirstLineIndent, VT_R4, points);
}

// --- Bookmarks, Bookmark

long Bookmarks::GetCount() { return GetLong(*this, Word::Bookmarks::Count); }
LPDISPATCH Bookmarks::Item(VARIANT* index) { return ObjectByReference(*this, Word::Bookmarks::Item, index); }
// Lets a caller test a name first, since Bookmarks::Item raises for a name that the document
// lacks.
BOOL Bookmarks::Exists(LPCTSTR name) {
  BOOL result = FALSE;
  InvokeHelper(Word::Bookmarks::Exists, DISPATCH_METHOD, VT_BOOL, &result, Params(VTS_BSTR), name);
  return result;
}
CString Bookmark::GetName() { return GetText(*this, Word::Bookmark::Name); }
LPDISPATCH Bookmark::GetRange() { return GetObject(*this, Word::Bookmark::Range); }

// --- Range, Paragraphs

long Range::GetStart() { return GetLong(*this, Word::Range::Start); }
// Start and End are character positions, with End just past the last character: 10 and 15 span
// five characters, and equal values mean an empty range.
long Range::GetEnd() { return GetLong(*this, Word::Range::End); }
// Replaces the whole text of the range. If the range is that of a bookmark, Word removes the
// bookmark along with the old text, so a later lookup by that name fails unless it is added again.
void Range::SetText(LPCTSTR text) { SetProperty(Word::Range::Text, VT_BSTR, text); }
void Range::Copy() { Method(*this, Word::Range::Copy); }
long Range::Delete(VARIANT* unit, VARIANT* count) {
  long deleted = 0;
  CallByReference(*this, Word::Range::Delete, VT_I4, &deleted, unit, count);
  return deleted;
}
void Range::Select() { Method(*this, Word::Range::Select); }
LPDISPATCH Range::GetInlineShapes() { return GetObject(*this, Word::Range::InlineShapes); }
LPDISPATCH Range::GetFont() { return GetObject(*this, Word::Range::Font); }
// Keeps the existing text, and the range grows to take in the addition.
void Range::InsertAfter(LPCTSTR text) {
  InvokeHelper(Word::Range::InsertAfter, DISPATCH_METHOD, VT_EMPTY, nullptr, Params(VTS_BSTR), text);
}
LPDISPATCH Range::GetParagraphs() { return GetObject(*this, Word::Range::Paragraphs); }

long Paragraphs::GetCount() { return GetLong(*this, Word::Paragraphs::Count); }
void Paragraphs::SetAlignment(long alignment) { SetProperty(Word::Paragraphs::Alignment, VT_I4, alignment); }

// --- InlineShapes, InlineShape, Shapes, Shape

long InlineShapes::GetCount() { return GetLong(*this, Word::InlineShapes::Count); }
LPDISPATCH InlineShapes::Item(long index) { return ItemByNumber(*this, index); }
// Only the file name goes as a string; the other three are VARIANT pointers, hence the
// hand-written codes. The result is the new inline shape, which the caller must release even when
// it has no use for it.
LPDISPATCH InlineShapes::AddPicture(LPCTSTR fileName, VARIANT* linkToFile, VARIANT* saveWithDocument,
                                    VARIANT* range) {
  LPDISPATCH result = nullptr;
  InvokeHelper(Word::InlineShapes::AddPicture, DISPATCH_METHOD, VT_DISPATCH, &result,
               Params(VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT), fileName, linkToFile, saveWithDocument,
               range);
  return result;
}
CString InlineShape::GetAlternativeText() { return GetText(*this, Word::InlineShape::AlternativeText); }
LPDISPATCH Shapes::Item(VARIANT* index) { return ObjectByReference(*this, Word::Shapes::Item, index); }
// The shapes that follow move down one number: after deleting shape 2 of 3, the old 3 is 2. A loop
// that deletes by number should run from the last to the first. The wrapper still holds its
// reference afterwards.
void Shape::Delete() { Method(*this, Word::Shape::Delete); }

// --- Tables and their parts

long Tables::GetCount() { return GetLong(*this, Word::Tables::Count); }
LPDISPATCH Tables::Item(long index) { return ItemByNumber(*this, index); }
// The range is only lent for the call, so the caller still releases it. The order of codes is
// object, two longs, two VARIANT pointers; Word places the table at the range and replaces its
// contents if it is not collapsed.
LPDISPATCH Tables::Add(LPDISPATCH range, long numRows, long numColumns, VARIANT* defaultTableBehavior,
                       VARIANT* autoFitBehavior) {
  LPDISPATCH result = nullptr;
  InvokeHelper(Word::Tables::Add, DISPATCH_METHOD, VT_DISPATCH, &result,
               Params(VTS_DISPATCH VTS_I4 VTS_I4 VTS_PVARIANT VTS_PVARIANT), range, numRows, numColumns,
               defaultTableBehavior, autoFitBehavior);
  return result;
}

LPDISPATCH Table::Cell(long row, long column) {
  LPDISPATCH result = nullptr;
  InvokeHelper(Word::Table::Cell, DISPATCH_METHOD, VT_DISPATCH, &result, Params(VTS_I4 VTS_I4), row, column);
  return result;
}
LPDISPATCH Table::GetBorders() { return GetObject(*this, Word::Table::Borders); }
LPDISPATCH Table::GetColumns() { return GetObject(*this, Word::Table::Columns); }
LPDISPATCH Table::GetRows() { return GetObject(*this, Word::Table::Rows); }

LPDISPATCH Cell::GetRange() { return GetObject(*this, Word::Cell::Range); }
// Merging renumbers the row: in a row of four cells, merging 1 with 2 turns the old cell 3 into
// cell 2. Table::Cell calls made afterwards must use the new numbers. mergeTo stays the caller's
// to release.
void Cell::Merge(LPDISPATCH mergeTo) {
  InvokeHelper(Word::Cell::Merge, DISPATCH_METHOD, VT_EMPTY, nullptr, Params(VTS_DISPATCH), mergeTo);
}
void Cell::Split(VARIANT* numRows, VARIANT* numColumns) {
  CallByReference(*this, Word::Cell::Split, VT_EMPTY, nullptr, numRows, numColumns);
}
// The values of WdCellVerticalAlignment have a gap: 0 is top, 1 is centre and 3 is bottom.
void Cell::SetVerticalAlignment(long alignment) { SetProperty(Word::Cell::VerticalAlignment, VT_I4, alignment); }
void Cell::SetWidth(float points) { SetProperty(Word::Cell::Width, VT_R4, points); }
LPDISPATCH Cell::GetShading() { return GetObject(*this, Word::Cell::Shading); }

void Borders::SetOutsideLineStyle(long style) { SetProperty(Word::Borders::OutsideLineStyle, VT_I4, style); }
void Borders::SetInsideLineStyle(long style) { SetProperty(Word::Borders::InsideLineStyle, VT_I4, style); }

long Columns::GetCount() { return GetLong(*this, Word::Columns::Count); }
// Word refuses single columns of a table whose cell widths are mixed, for example after a merge
// within a row; Table::Cell still reaches the cells there.
LPDISPATCH Columns::Item(long index) { return ItemByNumber(*this, index); }
void Column::SetWidth(float points) { SetProperty(Word::Column::Width, VT_R4, points); }
LPDISPATCH Column::GetShading() { return GetObject(*this, Word::Column::Shading); }

long Rows::GetCount() { return GetLong(*this, Word::Rows::Count); }
// Word likewise refuses single rows once the table has vertically merged cells.
LPDISPATCH Rows::Item(long index) { return ItemByNumber(*this, index); }
LPDISPATCH Row::GetShading() { return GetObject(*this, Word::Row::Shading); }

// The value is a WdColorIndex, a number in Word's fixed palette such as 6 for red, not an RGB
// colour.
void Shading::SetBackgroundPatternColorIndex(long index) {
  SetProperty(Word::Shading::BackgroundPatternColorIndex, VT_I4, index);
}

// --- Indexes and page numbers

LPDISPATCH TablesOfFigures::Add(LPDISPATCH range, VARIANT* caption, VARIANT* includeLabel,
                                VARIANT* useHeadingStyles, VARIANT* upperHeadingLevel, VARIANT* lowerHeadingLevel,
                                VARIANT* useFields, VARIANT* tableId, VARIANT* rightAlignPageNumbers,
                                VARIANT* includePageNumbers, VARIANT* addedStyles, VARIANT* useHyperlinks,
                                VARIANT* hidePageNumbersInWeb) {
  // The codes are one object and twelve VARIANT pointers, matching the thirteen arguments below.
  // Adding or dropping an argument means changing both lists.
  LPDISPATCH result = nullptr;
  InvokeHelper(Word::TablesOfFigures::Add, DISPATCH_METHOD, VT_DISPATCH, &result,
               Params(VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
                          VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT),
               range, caption, includeLabel, useHeadingStyles, upperHeadingLevel, lowerHeadingLevel, useFields,
               tableId, rightAlignPageNumbers, includePageNumbers, addedStyles, useHyperlinks,
               hidePageNumbersInWeb);
  return result;
}

LPDISPATCH TablesOfContents::Add(LPDISPATCH range, VARIANT* useHeadingStyles, VARIANT* upperHeadingLevel,
                                 VARIANT* lowerHeadingLevel, VARIANT* useFields, VARIANT* tableId,
                                 VARIANT* rightAlignPageNumbers, VARIANT* includePageNumbers,
                                 VARIANT* addedStyles, VARIANT* useHyperlinks, VARIANT* hidePageNumbersInWeb,
                                 VARIANT* useOutlineLevels) {
  // One object and eleven VARIANT pointers here. The list differs from that of
  // TablesOfFigures::Add: there is no caption or label, and useOutlineLevels comes last, so the
  // two calls cannot share an argument order.
  LPDISPATCH result = nullptr;
  InvokeHelper(Word::TablesOfContents::Add, DISPATCH_METHOD, VT_DISPATCH, &result,
               Params(VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
                          VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT),
               range, useHeadingStyles, upperHeadingLevel, lowerHeadingLevel, useFields, tableId,
               rightAlignPageNumbers, includePageNumbers, addedStyles, useHyperlinks, hidePageNumbersInWeb,
               useOutlineLevels);
  return result;
}
// Set on the collection, so it applies to the document's tables of contents and not just to the
// one that Add returned.
void TablesOfContents::SetFormat(long format) { SetProperty(Word::TablesOfContents::Format, VT_I4, format); }

LPDISPATCH Sections::Item(long index) { return ItemByNumber(*this, index); }
LPDISPATCH Section::GetFooters() { return GetObject(*this, Word::Section::Footers); }
// The index is a WdHeaderFooterIndex, not a running position: 1 is the primary footer, 2 that of
// the first page, 3 that of even pages.
LPDISPATCH HeadersFooters::Item(long index) { return ItemByNumber(*this, index); }
LPDISPATCH HeaderFooter::GetPageNumbers() { return GetObject(*this, Word::HeaderFooter::PageNumbers); }
// The end of a chain: Selection::GetSections, Sections::Item, Section::GetFooters,
// HeadersFooters::Item, GetPageNumbers, then this call. Every step returns an object of its own
// that has to be released.
LPDISPATCH PageNumbers::Add(VARIANT* pageNumberAlignment, VARIANT* firstPage) {
  return ObjectByReference(*this, Word::PageNumbers::Add, pageNumberAlignment, firstPage);
}

}  // namespace KTWord

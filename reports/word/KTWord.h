// The KTWord wrappers: one COleDispatchDriver class per Word object that the
// report writer (CKTWordCal) calls, each member one late-bound call by the
// DISPID of Word's contract (platform/interfaces/Word.h).
//
// A wrapper holds one reference or none. Members that give an object return
// it with its reference (attach it to a wrapper, which then owns it); a
// wrapper that holds nothing makes no call and gives the empty value (0,
// FALSE, empty text, NULL). Word's failures are raised as COleException* or
// COleDispatchException*. Arguments marked VARIANT* go by reference.
#pragma once

#include "foundation/QXBaseLibApi.h"
#include "platform/mfc/OleDispatch.h"

namespace KTWord {

// Gives Word's object model a typed face in C++. Control runs down Word's own tree: _Application
// yields Documents and Selection, a _Document yields its collections, and a collection's Item
// yields one element for the class in the singular, as from Tables to Table to Cell to Range. The
// inherited constructors take the pointer that such a call returned. Since object getters return a
// plain LPDISPATCH, nothing checks that pointer and class belong together; a pointer put in the
// wrong class would get DISPIDs meant for another object.
class QXBASELIB_API _Application : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  // The collection is live: its count follows documents opened or closed after it was taken.
  LPDISPATCH GetDocuments();
  LPDISPATCH GetSelection();  // NULL without a document
  void SetVisible(BOOL visible);
  BOOL GetVisible();
  void SetWindowState(long state);
  CString GetActivePrinter();  // empty without a printer
  // A FALSE saveChanges drops unsaved work without asking. The wrapper still holds its reference
  // afterwards, which has to be released like any other.
  void Quit(VARIANT* saveChanges, VARIANT* originalFormat, VARIANT* routeDocument);
};

class QXBASELIB_API Documents : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  long GetCount();
  // Takes a position counted from 1 or a document's name. Positions shift as documents open and
  // close, so use one at once.
  LPDISPATCH Item(VARIANT* index);
  LPDISPATCH Add(VARIANT* templatePath, VARIANT* newTemplate, VARIANT* documentType, VARIANT* visible);
  // The sixteen arguments of Word's Documents.Open, in its order.
  LPDISPATCH Open(VARIANT* fileName, VARIANT* confirmConversions, VARIANT* readOnly, VARIANT* addToRecentFiles,
                  VARIANT* passwordDocument, VARIANT* passwordTemplate, VARIANT* revert,
                  VARIANT* writePasswordDocument, VARIANT* writePasswordTemplate, VARIANT* format,
                  VARIANT* encoding, VARIANT* visible, VARIANT* openAndRepair, VARIANT* documentDirection,
                  VARIANT* noEncodingDialog, VARIANT* xmlTransform);
};

class QXBASELIB_API _Document : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  // The full path once the document has been saved; before that just a name such as Document1,
  // which equals no path.
  CString GetFullName();
  LPDISPATCH GetPageSetup();
  LPDISPATCH GetTables();
  LPDISPATCH GetBookmarks();
  LPDISPATCH GetStyles();
  // Pictures that sit in a line of text like a character. Floating ones are reached through
  // GetShapes, so a picture is found in one collection or the other.
  LPDISPATCH GetInlineShapes();
  LPDISPATCH GetShapes();
  LPDISPATCH GetTablesOfFigures();
  LPDISPATCH GetTablesOfContents();
  // The sixteen arguments of Word's _Document.SaveAs, in its order.
  void SaveAs(VARIANT* fileName, VARIANT* fileFormat, VARIANT* lockComments, VARIANT* password,
              VARIANT* addToRecentFiles, VARIANT* writePassword, VARIANT* readOnlyRecommended,
              VARIANT* embedTrueTypeFonts, VARIANT* saveNativePictureFormat, VARIANT* saveFormsData,
              VARIANT* saveAsAOCELetter, VARIANT* encoding, VARIANT* insertLineBreaks, VARIANT* allowSubstitutions,
              VARIANT* lineEnding, VARIANT* addBiDiMarks);
};

// Sizes are in points, 72 to the inch: A4, 21 cm by 29.7 cm, is about 595.3 by 841.9.
class QXBASELIB_API PageSetup : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  void SetPageWidth(float points);
  void SetPageHeight(float points);
  void SetPaperSize(long size);
  // Turning the page swaps its width and height, so a size set before the turn ends up exchanged.
  void SetOrientation(long orientation);
};

// Stands for the application's current selection, not for a fixed place. Wrappers taken by
// separate calls follow the same insertion point, and what moves it for one moves it for the
// others.
class QXBASELIB_API Selection : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  // Replaces what is selected and leaves the new text selected, so a second call without a move in
  // between overwrites the first.
  void SetText(LPCTSTR text);
  // A result of 0 also arises when the selection already stands at the target, so it does not by
  // itself mean failure.
  long HomeKey(VARIANT* unit, VARIANT* extend);  // the count moved
  long EndKey(VARIANT* unit, VARIANT* extend);
  long MoveLeft(VARIANT* unit, VARIANT* count, VARIANT* extend);
  void InsertFile(LPCTSTR fileName, VARIANT* range, VARIANT* confirmConversions, VARIANT* link,
                  VARIANT* attachment);
  void SetStyle(VARIANT* style);
  void ClearFormatting();
  LPDISPATCH GetFont();
  LPDISPATCH GetParagraphFormat();
  // The format is an input: the caller's wrapper keeps its reference and releases it.
  void SetParagraphFormat(LPDISPATCH format);
  LPDISPATCH GetFind();
  void Paste();
  // Unlike the selection, the range keeps its place in the text when the insertion point moves on.
  LPDISPATCH GetRange();
  LPDISPATCH GetInlineShapes();
  LPDISPATCH GetSections();
  void InsertBreak(VARIANT* type);
};

// When taken from a Selection, a successful search moves that selection onto the text it found.
class QXBASELIB_API Find : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  // The fifteen arguments of Word's Find.Execute, in its order; TRUE on a hit.
  BOOL Execute(VARIANT* findText, VARIANT* matchCase, VARIANT* matchWholeWord, VARIANT* matchWildcards,
               VARIANT* matchSoundsLike, VARIANT* matchAllWordForms, VARIANT* forward, VARIANT* wrap,
               VARIANT* format, VARIANT* replaceWith, VARIANT* replace, VARIANT* matchKashida,
               VARIANT* matchDiacritics, VARIANT* matchAlefHamza, VARIANT* matchControl);
};

class QXBASELIB_API Styles : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  long GetCount();
  LPDISPATCH Item(VARIANT* index);
};

class QXBASELIB_API Style : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  // The name in the language of the installed Word, so a built-in style can have another name on
  // another machine.
  CString GetNameLocal();
};

class QXBASELIB_API _Font : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  void SetColorIndex(long index);
  void SetName(LPCTSTR name);
  // 0 clears and nonzero sets. Setting subscript clears superscript, and the other way round.
  void SetSubscript(long value);
  void SetSuperscript(long value);
  void SetSize(float points);
  void SetBold(long value);
};

class QXBASELIB_API _ParagraphFormat : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  void SetAlignment(long alignment);
  void SetLeftIndent(float points);
  // Measured from the left indent; a negative value makes a hanging indent.
  void SetFirstLineIndent(float points);
};

class QXBASELIB_API Bookmarks : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  long GetCount();
  LPDISPATCH Item(VARIANT* index);  // a VT_I2 index or the name
  // Lets a caller ask first, since Item raises for a name that is not there.
  BOOL Exists(LPCTSTR name);
};

class QXBASELIB_API Bookmark : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  CString GetName();
  LPDISPATCH GetRange();
};

class QXBASELIB_API Range : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  long GetStart();  // character positions; equal for a collapsed range
  long GetEnd();
  // Word drops a bookmark whose enclosed text is replaced this way, so a later lookup by that name
  // finds nothing.
  void SetText(LPCTSTR text);
  void Copy();
  long Delete(VARIANT* unit, VARIANT* count);  // the count deleted
  // Moves the application's selection here, so later work through Selection acts on this range.
  void Select();
  LPDISPATCH GetInlineShapes();
  LPDISPATCH GetFont();
  // The range grows to take in the added text, so what is set through it afterwards covers that
  // text too.
  void InsertAfter(LPCTSTR text);
  LPDISPATCH GetParagraphs();
};

class QXBASELIB_API Paragraphs : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  long GetCount();
  void SetAlignment(long alignment);
};

class QXBASELIB_API InlineShapes : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  long GetCount();
  // A plain long counted from 1, with no lookup by name; Shapes takes a VARIANT because it allows
  // both.
  LPDISPATCH Item(long index);
  LPDISPATCH AddPicture(LPCTSTR fileName, VARIANT* linkToFile, VARIANT* saveWithDocument, VARIANT* range);
};

class QXBASELIB_API InlineShape : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  CString GetAlternativeText();
};

class QXBASELIB_API Shapes : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  LPDISPATCH Item(VARIANT* index);
};

class QXBASELIB_API Shape : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  void Delete();
};

class QXBASELIB_API Tables : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  long GetCount();
  LPDISPATCH Item(long index);
  // A range that is not collapsed is replaced by the table, so pass an insertion point to keep the
  // text.
  LPDISPATCH Add(LPDISPATCH range, long numRows, long numColumns, VARIANT* defaultTableBehavior,
                 VARIANT* autoFitBehavior);
};

class QXBASELIB_API Table : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  // Both numbers count from 1. Word raises for a place without a cell, including one that a merge
  // has absorbed.
  LPDISPATCH Cell(long row, long column);
  LPDISPATCH GetBorders();
  // Word refuses single columns of a table with mixed cell widths, and single rows of one with
  // vertically merged cells. Format by column or row before merging.
  LPDISPATCH GetColumns();
  LPDISPATCH GetRows();
};

class QXBASELIB_API Cell : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  LPDISPATCH GetRange();
  // mergeTo stays the caller's to release.
  void Merge(LPDISPATCH mergeTo);
  void Split(VARIANT* numRows, VARIANT* numColumns);
  void SetVerticalAlignment(long alignment);
  void SetWidth(float points);
  LPDISPATCH GetShading();
};

class QXBASELIB_API Borders : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  void SetOutsideLineStyle(long style);
  void SetInsideLineStyle(long style);
};

class QXBASELIB_API Columns : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  long GetCount();
  LPDISPATCH Item(long index);
};

class QXBASELIB_API Column : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  void SetWidth(float points);
  LPDISPATCH GetShading();
};

class QXBASELIB_API Rows : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  long GetCount();
  LPDISPATCH Item(long index);
};

class QXBASELIB_API Row : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  LPDISPATCH GetShading();
};

// One class serves the shading of a cell, a column and a row; what gets coloured depends on where
// the pointer came from.
class QXBASELIB_API Shading : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  void SetBackgroundPatternColorIndex(long index);
};

class QXBASELIB_API TablesOfFigures : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  // The range, then Word's twelve further arguments of TablesOfFigures.Add.
  LPDISPATCH Add(LPDISPATCH range, VARIANT* caption, VARIANT* includeLabel, VARIANT* useHeadingStyles,
                 VARIANT* upperHeadingLevel, VARIANT* lowerHeadingLevel, VARIANT* useFields, VARIANT* tableId,
                 VARIANT* rightAlignPageNumbers, VARIANT* includePageNumbers, VARIANT* addedStyles,
                 VARIANT* useHyperlinks, VARIANT* hidePageNumbersInWeb);
};

class QXBASELIB_API TablesOfContents : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  // The range, then Word's eleven further arguments of TablesOfContents.Add.
  LPDISPATCH Add(LPDISPATCH range, VARIANT* useHeadingStyles, VARIANT* upperHeadingLevel,
                 VARIANT* lowerHeadingLevel, VARIANT* useFields, VARIANT* tableId, VARIANT* rightAlignPageNumbers,
                 VARIANT* includePageNumbers, VARIANT* addedStyles, VARIANT* useHyperlinks,
                 VARIANT* hidePageNumbersInWeb, VARIANT* useOutlineLevels);
  // Set on the collection, so it applies to the document's tables of contents together, not to one
  // just added.
  void SetFormat(long format);
};

class QXBASELIB_API Sections : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  LPDISPATCH Item(long index);
};

class QXBASELIB_API Section : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  LPDISPATCH GetFooters();
};

class QXBASELIB_API HeadersFooters : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  // The index names a kind of header or footer, such as the primary one, and is not a running
  // position.
  LPDISPATCH Item(long index);
};

class QXBASELIB_API HeaderFooter : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  LPDISPATCH GetPageNumbers();
};

class QXBASELIB_API PageNumbers : public COleDispatchDriver {
 public:
  using COleDispatchDriver::COleDispatchDriver;
  LPDISPATCH Add(VARIANT* pageNumberAlignment, VARIANT* firstPage);
};

}  // namespace KTWord

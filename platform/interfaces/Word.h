// The contract between Word's automation clients and the "Word.Application"
// server: each Word object as a dispatch interface with Word's own IID, and
// the DISPIDs of the members that clients call, as Word's type library
// numbers them (Word 2003 object model). Both sides name members only
// through these constants.
//
// Beside each member: the kind of call (get, put, method), the VARIANT types
// of its arguments in order and of its result. "VARIANT*" marks arguments
// passed by reference; "object" is a VT_DISPATCH result; "missing" is VT_ERROR
// holding DISP_E_PARAMNOTFOUND.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/com/OleAuto.h"

namespace Word {

// ProgID of the application class, and the class Word registers for it.
inline constexpr const wchar_t* kApplicationProgId = L"Word.Application";
inline constexpr CLSID CLSID_Application = {0x000209FF, 0x0000, 0x0000,
                                            {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct _Application : IDispatch {
  static constexpr DISPID Selection = 0x5;       // get: object; none without a document
  static constexpr DISPID Documents = 0x6;       // get: object
  static constexpr DISPID Visible = 0x17;        // get/put: VT_BOOL
  static constexpr DISPID ActivePrinter = 0x42;  // get: BSTR, empty without a printer
  static constexpr DISPID WindowState = 0x5b;    // put: VT_I4 (WdWindowState, or 3)
  // method: VARIANT* SaveChanges VT_BOOL, OriginalFormat VT_I4, RouteDocument VT_BOOL
  static constexpr DISPID Quit = 0x451;
};

struct Documents : IDispatch {
  static constexpr DISPID Item = 0x0;   // method: VARIANT* Index VT_I4 (from 1); object
  static constexpr DISPID Count = 0x2;  // get: VT_I4
  // method: VARIANT* Template BSTR, NewTemplate VT_BOOL, DocumentType VT_I4,
  // Visible VT_BOOL; object
  static constexpr DISPID Add = 0xe;
  // method: 16 VARIANT*: FileName BSTR, ConfirmConversions, ReadOnly,
  // AddToRecentFiles VT_BOOL, PasswordDocument, PasswordTemplate BSTR, Revert
  // VT_BOOL, WritePasswordDocument, WritePasswordTemplate BSTR, Format,
  // Encoding VT_I4, Visible, OpenAndRepair VT_BOOL, DocumentDirection VT_I4,
  // NoEncodingDialog VT_BOOL, XMLTransform BSTR; object
  static constexpr DISPID Open = 0x13;
};

struct _Document : IDispatch {
  static constexpr DISPID Bookmarks = 0x4;          // get: object
  static constexpr DISPID Tables = 0x6;             // get: object
  static constexpr DISPID Sections = 0xf;           // get: object
  static constexpr DISPID Styles = 0x16;            // get: object
  static constexpr DISPID TablesOfFigures = 0x19;   // get: object
  static constexpr DISPID FullName = 0x1d;          // get: BSTR, the absolute path
  static constexpr DISPID TablesOfContents = 0x1f;  // get: object
  static constexpr DISPID Shapes = 0x3e;            // get: object (anchored shapes)
  static constexpr DISPID InlineShapes = 0x44;      // get: object
  // method: 16 VARIANT*: FileName BSTR, FileFormat VT_I4, LockComments
  // VT_BOOL, Password BSTR, AddToRecentFiles VT_BOOL, WritePassword BSTR,
  // ReadOnlyRecommended, EmbedTrueTypeFonts, SaveNativePictureFormat,
  // SaveFormsData, SaveAsAOCELetter VT_BOOL, Encoding VT_I4 (code page),
  // InsertLineBreaks VT_I4 or VT_BOOL, AllowSubstitutions VT_BOOL,
  // LineEnding VT_I4, AddBiDiMarks VT_BOOL
  static constexpr DISPID SaveAs = 0x178;
  static constexpr DISPID PageSetup = 0x44d;  // get: object
  // method: VARIANT* SaveChanges VT_BOOL or WdSaveOptions, OriginalFormat
  // VT_I4, RouteDocument VT_BOOL
  static constexpr DISPID Close = 0x451;
};

struct PageSetup : IDispatch {
  static constexpr DISPID PageWidth = 0x69;    // put: VT_R4 points
  static constexpr DISPID PageHeight = 0x6a;   // put: VT_R4 points
  static constexpr DISPID Orientation = 0x6b;  // put: VT_I4 (WdOrientation)
  static constexpr DISPID PaperSize = 0x78;    // put: VT_I4 (Word's paper size number)
};

struct Selection : IDispatch {
  static constexpr DISPID Text = 0x0;   // put: BSTR; "\r" or "\n" ends a paragraph
  static constexpr DISPID Font = 0x5;   // get: object
  static constexpr DISPID Style = 0x8;  // put: VARIANT* the style's name as BSTR
  static constexpr DISPID Sections = 0x3a;     // get: object
  static constexpr DISPID Paste = 0x79;        // method: no arguments
  static constexpr DISPID InsertBreak = 0x7a;  // method: VARIANT* Type VT_I4 (WdBreakType)
  // method: FileName BSTR; VARIANT* Range BSTR, ConfirmConversions, Link,
  // Attachment VT_BOOL
  static constexpr DISPID InsertFile = 0x7b;
  static constexpr DISPID Find = 0x106;          // get: object
  static constexpr DISPID Range = 0x190;         // get: object
  static constexpr DISPID InlineShapes = 0x19b;  // get: object
  // method: VARIANT* Unit, Count, Extend VT_I2; VT_I4 the count moved
  static constexpr DISPID MoveLeft = 0x1f4;
  // method: VARIANT* Unit, Extend VT_I4; VT_I4 the count moved (0 when there)
  static constexpr DISPID HomeKey = 0x1f8;
  static constexpr DISPID EndKey = 0x1f9;
  static constexpr DISPID ClearFormatting = 0x3f1;  // method: no arguments
  static constexpr DISPID ParagraphFormat = 0x44e;  // get: object; put: VT_DISPATCH
};

struct Find : IDispatch {
  // method: 15 VARIANT*: FindText BSTR, MatchCase, MatchWholeWord,
  // MatchWildcards, MatchSoundsLike, MatchAllWordForms, Forward, Wrap, Format
  // VT_I2, then ReplaceWith, Replace, MatchKashida, MatchDiacritics,
  // MatchAlefHamza, MatchControl missing; VT_BOOL, a hit selects the text
  static constexpr DISPID Execute = 0x1bc;
};

struct Styles : IDispatch {
  static constexpr DISPID Item = 0x0;   // method: VARIANT* Index VT_I4; object
  static constexpr DISPID Count = 0x1;  // get: VT_I4
};

struct Style : IDispatch {
  static constexpr DISPID NameLocal = 0x0;  // get: BSTR, the name in the user's language
};

struct _Font : IDispatch {
  static constexpr DISPID Bold = 0x82;         // put: VT_I4
  static constexpr DISPID ColorIndex = 0x89;   // put: VT_I4 (WdColorIndex)
  static constexpr DISPID Subscript = 0x8a;    // put: VT_I4
  static constexpr DISPID Superscript = 0x8b;  // put: VT_I4
  static constexpr DISPID Size = 0x8d;         // put: VT_R4 points
  static constexpr DISPID Name = 0x8e;         // put: BSTR
};

struct _ParagraphFormat : IDispatch {
  static constexpr DISPID Alignment = 0x65;        // put: VT_I4 (WdParagraphAlignment)
  static constexpr DISPID LeftIndent = 0x6b;       // put: VT_R4 points
  static constexpr DISPID FirstLineIndent = 0x6c;  // put: VT_R4 points
};

struct Bookmarks : IDispatch {
  // method: VARIANT* Index VT_I2 (from 1) or the name as BSTR; object
  static constexpr DISPID Item = 0x0;
  static constexpr DISPID Count = 0x2;   // get: VT_I4
  static constexpr DISPID Exists = 0x6;  // method: Name BSTR; VT_BOOL
};

struct Bookmark : IDispatch {
  static constexpr DISPID Name = 0x0;   // get: BSTR
  static constexpr DISPID Range = 0x1;  // get: object
};

struct Range : IDispatch {
  static constexpr DISPID Text = 0x0;          // get: BSTR; put: BSTR, replaces the content
  static constexpr DISPID Start = 0x3;         // get: VT_I4, a character position
  static constexpr DISPID End = 0x4;           // get: VT_I4
  static constexpr DISPID Font = 0x5;          // get: object
  static constexpr DISPID Paragraphs = 0x3b;   // get: object
  static constexpr DISPID InsertAfter = 0x68;  // method: Text BSTR
  static constexpr DISPID Copy = 0x78;         // method: no arguments; to the clipboard
  // method: VARIANT* Unit VT_I4, Count VT_I4; VT_I4 the count deleted
  static constexpr DISPID Delete = 0x7f;
  static constexpr DISPID InlineShapes = 0x13f;  // get: object
  static constexpr DISPID Select = 0xffff;       // method: no arguments
};

struct Paragraphs : IDispatch {
  static constexpr DISPID Count = 0x2;       // get: VT_I4
  static constexpr DISPID Alignment = 0x65;  // put: VT_I4 (WdParagraphAlignment)
};

struct InlineShapes : IDispatch {
  static constexpr DISPID Item = 0x0;   // method: Index VT_I4; object
  static constexpr DISPID Count = 0x1;  // get: VT_I4
  // method: FileName BSTR; VARIANT* LinkToFile VT_BOOL, SaveWithDocument
  // VT_BOOL, Range VT_DISPATCH; object (the InlineShape)
  static constexpr DISPID AddPicture = 0x64;
};

struct InlineShape : IDispatch {
  static constexpr DISPID AlternativeText = 0x83;  // get: BSTR
};

struct Shapes : IDispatch {
  static constexpr DISPID Item = 0x0;  // method: VARIANT* Index BSTR (the name); object
};

struct Shape : IDispatch {
  static constexpr DISPID Delete = 0xb;  // method: no arguments
};

struct Tables : IDispatch {
  static constexpr DISPID Item = 0x0;   // method: Index VT_I4; object
  static constexpr DISPID Count = 0x2;  // get: VT_I4
  // method: Range VT_DISPATCH, NumRows VT_I4, NumColumns VT_I4; VARIANT*
  // DefaultTableBehavior VT_I4, AutoFitBehavior VT_I4; object (the Table)
  static constexpr DISPID Add = 0xc8;
};

struct Table : IDispatch {
  static constexpr DISPID Cell = 0x11;       // method: Row VT_I4, Column VT_I4; object
  static constexpr DISPID Columns = 0x64;    // get: object
  static constexpr DISPID Rows = 0x65;       // get: object
  static constexpr DISPID Borders = 0x44c;   // get: object
};

struct Cell : IDispatch {
  static constexpr DISPID Range = 0x0;     // get: object
  static constexpr DISPID Width = 0x6;     // put: VT_R4 points
  static constexpr DISPID Shading = 0x69;  // get: object
  static constexpr DISPID Merge = 0xcc;    // method: MergeTo VT_DISPATCH (a Cell)
  static constexpr DISPID Split = 0xcd;    // method: VARIANT* NumRows VT_I4, NumColumns VT_I4
  static constexpr DISPID VerticalAlignment = 0x450;  // put: VT_I4 (WdCellVerticalAlignment)
};

struct Columns : IDispatch {
  static constexpr DISPID Item = 0x0;   // method: Index VT_I4; object
  static constexpr DISPID Count = 0x2;  // get: VT_I4
};

struct Column : IDispatch {
  static constexpr DISPID Width = 0x3;     // put: VT_R4 points
  static constexpr DISPID Shading = 0x66;  // get: object
};

struct Rows : IDispatch {
  static constexpr DISPID Item = 0x0;   // method: Index VT_I4; object
  static constexpr DISPID Count = 0x2;  // get: VT_I4
};

struct Row : IDispatch {
  static constexpr DISPID Shading = 0x67;  // get: object
};

struct Borders : IDispatch {
  static constexpr DISPID InsideLineStyle = 0x6;   // put: VT_I4 (WdLineStyle)
  static constexpr DISPID OutsideLineStyle = 0x7;  // put: VT_I4 (WdLineStyle)
};

struct Shading : IDispatch {
  static constexpr DISPID BackgroundPatternColorIndex = 0x2;  // put: VT_I4 (WdColorIndex)
};

struct TablesOfContents : IDispatch {
  static constexpr DISPID Format = 0x2;  // put: VT_I4 (WdTocFormat)
  // method: Range VT_DISPATCH; VARIANT* UseHeadingStyles VT_I2,
  // UpperHeadingLevel VT_I4, LowerHeadingLevel VT_I4, UseFields VT_I2,
  // TableID missing, RightAlignPageNumbers, IncludePageNumbers VT_I2,
  // AddedStyles BSTR, UseHyperlinks, HidePageNumbersInWeb,
  // UseOutlineLevels VT_I2; object (the TableOfContents)
  static constexpr DISPID Add = 0x67;
};

struct TableOfContents : IDispatch {};

struct TablesOfFigures : IDispatch {
  // method: Range VT_DISPATCH; VARIANT* Caption BSTR, IncludeLabel VT_I2,
  // UseHeadingStyles VT_I2, UpperHeadingLevel VT_I4, LowerHeadingLevel
  // VT_I4, UseFields VT_I2, TableID missing, RightAlignPageNumbers,
  // IncludePageNumbers VT_I2, AddedStyles BSTR, UseHyperlinks,
  // HidePageNumbersInWeb VT_I2; object (the TableOfFigures)
  static constexpr DISPID Add = 0x1bc;
};

struct TableOfFigures : IDispatch {};

struct Sections : IDispatch {
  static constexpr DISPID Item = 0x0;  // method: Index VT_I4; object
};

struct Section : IDispatch {
  static constexpr DISPID Footers = 0x7a;  // get: object (HeadersFooters)
};

struct HeadersFooters : IDispatch {
  static constexpr DISPID Item = 0x0;  // method: Index VT_I4 (WdHeaderFooterIndex); object
};

struct HeaderFooter : IDispatch {
  static constexpr DISPID PageNumbers = 0x5;  // get: object
};

struct PageNumbers : IDispatch {
  // method: VARIANT* PageNumberAlignment VT_I4, FirstPage VT_I2; object (a
  // PageNumber): a PAGE field in the footer
  static constexpr DISPID Add = 0x65;
};

struct PageNumber : IDispatch {};

// Word's numbers for the values that clients send.
enum WdUnits : long { wdCharacter = 1, wdStory = 6 };
enum WdMovementType : long { wdMove = 0, wdExtend = 1 };
enum WdWindowState : long { wdWindowStateNormal = 0, wdWindowStateMaximize = 1, wdWindowStateMinimize = 2 };
enum WdNewDocumentType : long { wdNewBlankDocument = 0 };
enum WdOpenFormat : long { wdOpenFormatAuto = 0, wdOpenFormatDocument = 1 };
enum WdSaveFormat : long {
  wdFormatDocument = 0,
  wdFormatTemplate = 1,
  wdFormatText = 2,
  wdFormatEncodedText = 7,
  wdFormatXMLDocument = 12,
  wdFormatXMLTemplate = 14,
  wdFormatDocumentDefault = 16
};
enum WdLineEndingType : long { wdCRLF = 0, wdCROnly = 1, wdLFOnly = 2 };
enum WdOrientation : long { wdOrientPortrait = 0, wdOrientLandscape = 1 };
enum WdFindWrap : long { wdFindStop = 0, wdFindContinue = 1 };
enum WdBreakType : long { wdPageBreak = 7 };
enum WdParagraphAlignment : long {
  wdAlignParagraphLeft = 0,
  wdAlignParagraphCenter = 1,
  wdAlignParagraphRight = 2,
  wdAlignParagraphJustify = 3
};
enum WdCellVerticalAlignment : long {
  wdCellAlignVerticalTop = 0,
  wdCellAlignVerticalCenter = 1,
  wdCellAlignVerticalBottom = 3
};
enum WdDefaultTableBehavior : long { wdWord8TableBehavior = 0, wdWord9TableBehavior = 1 };
enum WdAutoFitBehavior : long { wdAutoFitFixed = 0, wdAutoFitContent = 1, wdAutoFitWindow = 2 };
enum WdPageNumberAlignment : long { wdAlignPageNumberLeft = 0, wdAlignPageNumberCenter = 1, wdAlignPageNumberRight = 2 };
enum WdHeaderFooterIndex : long { wdHeaderFooterPrimary = 1 };
enum WdTocFormat : long { wdTOCTemplate = 0 };
enum WdColorIndex : long {
  wdAuto = 0,
  wdBlack = 1,
  wdBlue = 2,
  wdTurquoise = 3,
  wdBrightGreen = 4,
  wdPink = 5,
  wdRed = 6,
  wdYellow = 7,
  wdWhite = 8,
  wdDarkBlue = 9,
  wdTeal = 10,
  wdGreen = 11,
  wdViolet = 12,
  wdDarkRed = 13,
  wdDarkYellow = 14,
  wdGray50 = 15,
  wdGray25 = 16
};
enum WdLineStyle : long { wdLineStyleNone = 0, wdLineStyleSingle = 1, wdLineStyleDouble = 7 };

}  // namespace Word

// Word's own interface IDs, {000209xx-0000-0000-C000-000000000046}.
#define ZEQX_WORD_IID(I, n) \
  DECLARE_INTERFACE_ID(Word::I, n, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
ZEQX_WORD_IID(_Application, 0x00020970);
ZEQX_WORD_IID(Documents, 0x0002096C);
ZEQX_WORD_IID(_Document, 0x0002096B);
ZEQX_WORD_IID(PageSetup, 0x00020971);
ZEQX_WORD_IID(Selection, 0x00020975);
ZEQX_WORD_IID(Find, 0x000209B0);
ZEQX_WORD_IID(Styles, 0x0002092D);
ZEQX_WORD_IID(Style, 0x0002092C);
ZEQX_WORD_IID(_Font, 0x00020952);
ZEQX_WORD_IID(_ParagraphFormat, 0x00020953);
ZEQX_WORD_IID(Bookmarks, 0x00020967);
ZEQX_WORD_IID(Bookmark, 0x00020968);
ZEQX_WORD_IID(Range, 0x0002095E);
ZEQX_WORD_IID(Paragraphs, 0x00020958);
ZEQX_WORD_IID(InlineShapes, 0x000209A9);
ZEQX_WORD_IID(InlineShape, 0x000209A8);
ZEQX_WORD_IID(Shapes, 0x0002099F);
ZEQX_WORD_IID(Shape, 0x000209A0);
ZEQX_WORD_IID(Tables, 0x0002094D);
ZEQX_WORD_IID(Table, 0x00020951);
ZEQX_WORD_IID(Cell, 0x0002094E);
ZEQX_WORD_IID(Columns, 0x0002094B);
ZEQX_WORD_IID(Column, 0x0002094F);
ZEQX_WORD_IID(Rows, 0x0002094C);
ZEQX_WORD_IID(Row, 0x00020950);
ZEQX_WORD_IID(Borders, 0x0002093C);
ZEQX_WORD_IID(Shading, 0x0002093A);
ZEQX_WORD_IID(TablesOfContents, 0x00020914);
ZEQX_WORD_IID(TableOfContents, 0x00020913);
ZEQX_WORD_IID(TablesOfFigures, 0x00020922);
ZEQX_WORD_IID(TableOfFigures, 0x00020921);
ZEQX_WORD_IID(Sections, 0x0002095A);
ZEQX_WORD_IID(Section, 0x00020959);
ZEQX_WORD_IID(HeadersFooters, 0x00020984);
ZEQX_WORD_IID(HeaderFooter, 0x00020985);
ZEQX_WORD_IID(PageNumbers, 0x00020986);
ZEQX_WORD_IID(PageNumber, 0x00020987);
#undef ZEQX_WORD_IID

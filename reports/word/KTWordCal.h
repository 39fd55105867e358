// CKTWordCal: the writer of calculation reports into Word documents through
// Word's automation interface ("Word.Application"). One object drives one
// Word application and, at any time, one current document.
//
// Every call that reaches Word goes through a KTWord wrapper; a wrapper that
// holds nothing calls nothing, so before Run (or before a document exists)
// the operations reach nothing and answer 0 as documented. A call that Word
// fails raises COleException* or COleDispatchException* to the caller;
// only Run and the table-cell lookups catch them. The object belongs to the
// thread that made it (the constructor enters COM there).
#pragma once

#include <type_traits>
#include <vector>

#include "foundation/QXBaseLibApi.h"
#include "platform/mfc/CString.h"
#include "reports/word/KTWord.h"

// The last text WriteText formatted (the first 4095 characters and a
// terminator), and the last cell text WriteTableCellText formatted. Shared
// by all writers, so the writing operations are not reentrant.
extern QXBASELIB_API wchar_t g_wordTextBuffer[4096];
extern QXBASELIB_API wchar_t g_wordCellTextBuffer[4096];

class QXBASELIB_API CKTWordCal {
 public:
  // Six empty members; enters COM (CoInitialize) on the calling thread.
  CKTWordCal();
  // Copies hold references of their own to the same Word objects.
  CKTWordCal(const CKTWordCal&) = default;
  CKTWordCal& operator=(const CKTWordCal&) = default;
  // Releases the references; Word keeps running (Close(1) ends it).
  virtual ~CKTWordCal();

  // --- Application and documents

  // Starts a new Word, visible for a nonzero argument, after releasing all
  // that the members held. 0 when Word is not installed (silently) or when
  // its first calls fail (after the message box "启动Word发生异常！").
  int Run(int visible);
  int SetVisible(int visible);  // 1 when there is an application
  int GetVisible();
  // A new document from the template at the path (NULL: none), made current.
  int CreateDocument(const wchar_t* templatePath);
  // Makes the document at the path current, opening it unless it is open.
  int OpenDocument(const wchar_t* path);
  // The 1-based index of the open document whose full name is exactly the
  // path (file names differ by case here); 0 when none.
  long IsDocumentOpen(const wchar_t* path);
  // Saves the current document in Word's format 1 (a .docx, or a template
  // for a .dot/.dotx name), or as plain text in code page 936 with LF line
  // ends. 0 without a current document or when a document of that full
  // name is open.
  int SaveDocument(const wchar_t* path);
  int SaveAsTxt(const wchar_t* path);
  // Quits Word without saving for a nonzero argument, then releases all.
  int Close(int quit);
  // Page width and height in centimetres, Word's paper size number, Word's
  // orientation number. 0 without a current document or a printer.
  int SetPaperSize(double width, double height);
  int SetPaperSize(long paperSize);
  int SetPageOrient(long orientation);

  // --- Text, selection and bookmarks

  // Formats printf-style (wide: "%s" takes a wide text) and types the whole
  // text at the end of the document. 0 without a selection.
  int WriteText(const wchar_t* format, ...);
  // Replaces the text of the bookmark of exactly that name (the last one
  // when several bear it); 0 when there is none.
  int WriteText(const wchar_t* bookmark, CString text);
  // A number after the format is formatted; it would otherwise convert to
  // a CString and pick the bookmark form.
  template <class Number, class = std::enable_if_t<std::is_arithmetic_v<Number>>>
  int WriteText(const wchar_t* format, Number value) {
    int (CKTWordCal::*formatted)(const wchar_t*, ...) = &CKTWordCal::WriteText;
    return (this->*formatted)(format, value);
  }
  // Types a text file (UTF-8, UTF-16 with a BOM, or code page 936; CR LF
  // read as LF) at the end of the document. A file that cannot be opened or
  // read whole raises CFileException*.
  int ImportTextFile(const wchar_t* path);
  // Inserts a file through Word at the end of the document.
  int ImportDocFile(const wchar_t* path);
  int WriteNewLine();
  // The host's wrapper takes Word's selection; 1 when it holds one.
  int GetSelection(KTWord::Selection& selection);
  int MoveSelectionMarkStart();  // 1 when the insertion point moved
  int MoveSelectionMarkEnd();
  // Applies the style of that local name ("标题 1") to the selection; a
  // nonzero newLine then starts a new line with cleared formatting.
  int SetStyle(const wchar_t* styleName, int newLine);
  int SetFont(long colorIndex);
  // The host's wrapper takes the selection's font; 0, the wrapper
  // unchanged, without a selection.
  int GetCurSelectionFont(KTWord::_Font& font);
  int SetNewFontName(const wchar_t* fontName);
  int SetSubscriptOrSuperscript(int subscript, int value);
  // Word's alignment number, indents in centimetres.
  int SetParagraphFormat(int alignment, double leftIndent, double firstLineIndent);
  // Finds the text as a whole word with its case, wrapping; on a hit the
  // insertion point goes to its start.
  int FindStr(wchar_t* text, bool forward);
  // Deletes the content of the bookmark; false when there is none.
  bool DeleteRange(CString bookmark);
  // Copies the content of the bookmark to the clipboard.
  int FindFormularAndPateToCutPanel(const wchar_t* bookmark);
  void PasteCurCutPanelVal();
  void Test();

  // --- Tables (rows and columns from 1; widths in points)

  // A new table at the end of the document, into the host's holder.
  int WriteTable(long rows, long columns, KTWord::Table& table);
  // Replaces the cell's text with the whole formatted text and selects it;
  // 0 for a cell the table lacks.
  int WriteTableCellText(KTWord::Table& table, long row, long column, const wchar_t* format, ...);
  // Merges the rectangle: each row across, then the first column down.
  int MergeCells(KTWord::Table& table, long firstRow, long firstColumn, long lastRow, long lastColumn);
  int SplitCells(KTWord::Table& table, long row, long column, long rows, long columns);
  int SetOutsideLineStyle(KTWord::Table& table, long lineStyle);
  int SetInsideLineStyle(KTWord::Table& table, long lineStyle);
  int SetTableVerticalAlignment(KTWord::Table& table, long row, long column, long alignment);
  int SetTabCellWidth(KTWord::Table& table, long row, long column, long width);
  int SetTabColumnWidth(KTWord::Table& table, long column, long width);
  int SetTabColGroundColor(KTWord::Table& table, long column, long colorIndex);
  int SetTabRowGroundColor(KTWord::Table& table, long row, long colorIndex);
  int SetTabCellGroundColor(KTWord::Table& table, long row, long column, long colorIndex);
  int InsertTableCellPictuer(KTWord::Table& table, long row, long column, const wchar_t* picturePath);
  // Appends the texts to the cells of the document's table number `table`
  // from the start cell on, as far as both the table and the data reach.
  bool FillTable(int table, int startRow, int startColumn, const std::vector<std::vector<CString>>& data);

  // --- Pictures and indexes

  // A picture after a new line at the end of the document.
  int InsertPictuer(const wchar_t* picturePath);
  // A picture in the bookmark of exactly that name, centred.
  int InsertPictuer(const wchar_t* bookmark, const wchar_t* picturePath);
  // Deletes the anchored shape of that name; Word raises for a name that no
  // shape bears.
  bool DeletePicture(CString shapeName);
  // A page break where the selection stands, a table of figures and a
  // table of contents at the start, page numbers in the footer.
  int InsertIndexes();

 private:
  // Types text at the end of the story, keeping its start in g_wordTextBuffer.
  int TypeAtEnd(const CString& text);
  // The range of the bookmark of exactly that name: the first or the last
  // that bears it.
  LPDISPATCH BookmarkRange(const wchar_t* name, bool lastMatch);

  KTWord::_Application m_application;
  KTWord::Documents m_documents;
  KTWord::_Document m_document;
  KTWord::Tables m_tables;
  KTWord::PageSetup m_pageSetup;
  KTWord::Bookmarks m_bookmarks;
};

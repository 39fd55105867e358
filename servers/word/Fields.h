// Index fields (a table of contents, a table of figures) and the simple
// pagination that gives their entries page numbers.
//
// Pagination rule: the page's text area is the page size less the margins
// (72 pt top and bottom, 90 pt left and right unless the file says else).
// A paragraph takes ceil(width of its text / text width) lines, at least
// one, a line being 1.3 x its largest font size high (10.5 pt when none
// is given); a CJK character is one font size wide, other characters half
// of it. A table row is as high as its tallest cell, a picture as high as
// its size. A page break, or content that does not fit the page's rest,
// starts a new page. A heading's page is the page where its paragraph
// starts. This is an estimate: a reader that updates fields (Word,
// LibreOffice on request) replaces the shown numbers.
#pragma once

#include <string>
#include <vector>

#include "servers/word/Story.h"

namespace zeqx::word {

// One TOC field. A table of contents collects headings by outline level;
// a table of figures (captionLabel set) collects the Caption paragraphs
// whose text starts with the label.
struct IndexField {
  std::wstring instruction;  // the field code: TOC \o "1-3" \h \z \u
  int format = 0;            // TablesOfContents.Format (wdTOCFormat), kept for the face
  // Read from the instruction: \o "upper-lower", \c "label", \n (no page numbers).
  int upperLevel() const;
  int lowerLevel() const;
  std::wstring captionLabel() const;
  bool isTableOfFigures() const { return !captionLabel().empty(); }
  bool pageNumbers() const;
};

// The switches of TablesOfContents.Add and TablesOfFigures.Add, as Word
// names them.
struct TocOptions {
  bool useHeadingStyles = true;
  int upperHeadingLevel = 1;
  int lowerHeadingLevel = 9;
  bool useFields = false;
  std::wstring tableId;
  bool rightAlignPageNumbers = true;
  bool includePageNumbers = true;
  std::wstring addedStyles;
  bool useHyperlinks = false;
  bool hidePageNumbersInWebView = true;
  bool useOutlineLevels = false;
  // Tables of figures only
  std::wstring caption;      // the caption label ("图表")
  bool includeLabel = true;
};
std::wstring TableOfContentsInstruction(const TocOptions& options);
std::wstring TableOfFiguresInstruction(const TocOptions& options);

struct IndexEntry {
  std::wstring text;
  int level = 1;  // TOC n style; 1 for figures
  int page = 1;
};

class StyleSheet;
struct PageSetup;

// The entries a field shows in the story as it stands.
std::vector<IndexEntry> ComputeEntries(const IndexField& field, const Blocks& story,
                                       const StyleSheet& styles, const PageSetup& page);

// The page (from 1) on which each top-level block of the story starts.
std::vector<int> Paginate(const Blocks& story, const StyleSheet& styles, const PageSetup& page);

}  // namespace zeqx::word

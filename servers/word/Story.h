// The story of a document (its main text, or the text of a table cell):
// blocks that are paragraphs, tables, index fields or XML kept from a file.
//
// Character positions are Word's Range Start/End over the story:
//   - a character of a run counts one; a tab ('\t'), a line break ('\v'),
//     a page break ('\f') and an inline picture (one '\x01') each count one;
//   - every paragraph mark counts one, the last one of a story included;
//   - in a table every cell ends in its cell mark (the mark of the cell's
//     last paragraph) and every row in a row mark, one each;
//   - an index field (a TOC or a table of figures) counts one, whatever
//     entries it shows: the entries are computed when the file is written;
//   - kept XML (a content control, an anchored shape's run) counts none.
// Text(story) gives exactly one character per position: '\r' for a
// paragraph mark and an index field, '\a' for cell and row marks.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "servers/word/Format.h"
#include "servers/word/Picture.h"

namespace zeqx::word {

// A stretch of text of one formatting. A run with a picture has the text
// "\x01"; a run with keptXml (a w:drawing anchor, a field character, a
// w:hyperlink, ...) has no text and is written back as it was read.
struct Run {
  std::wstring text;
  RunFormat format;
  std::shared_ptr<Picture> picture;
  std::string keptXml;   // a whole element kept from the file
  std::wstring shapeName;  // the wp:docPr name of an anchored shape in keptXml
};

struct Paragraph {
  ParagraphFormat format;
  // The formatting of the paragraph mark: what text typed into an empty
  // paragraph takes.
  RunFormat markFormat;
  std::vector<Run> runs;
};

struct Table;
struct IndexField;

// Body-level XML the model does not hold (w:sdt, w:customXml, ...).
struct KeptBlock {
  std::string xml;
};

// Tables and fields are held by shared pointers so that the automation
// objects over them (Table, TableOfContents) keep their identity while
// blocks move; copying a fragment copies them deeply (CloneBlocks).
using Block = std::variant<Paragraph, std::shared_ptr<Table>, std::shared_ptr<IndexField>, KeptBlock>;
using Blocks = std::vector<Block>;

// A story never is empty: it ends in a paragraph (Word's last mark).
Blocks NewStory();
Blocks CloneBlocks(const Blocks& blocks);

long Length(const Run& run);
long Length(const Paragraph& paragraph);  // its text and its mark
long Length(const Table& table);
long Length(const Block& block);
long Length(const Blocks& blocks);
std::wstring Text(const Blocks& blocks);
std::wstring Text(const Paragraph& paragraph);  // its runs, no mark

// Letters and digits of any script and '_', as Word's whole-word search
// and bookmark names see them; and a case fold for searching.
bool IsWordCharacter(wchar_t c);
bool IsLetter(wchar_t c);
wchar_t FoldCase(wchar_t c);

}  // namespace zeqx::word

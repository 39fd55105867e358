// Reading and writing a document as a docx (OOXML WordprocessingML)
// package: word/document.xml, styles.xml, settings.xml, the footer part,
// media, the relationships and [Content_Types].xml.
//
// Reading fills the model with paragraphs, runs, styles, bookmarks, the
// section with its page setup and footer, tables, inline pictures, named
// anchored shapes and TOC fields; everything the model does not hold (other
// parts, other elements and properties) is kept whole and written back
// unchanged.
#pragma once

#include <string>

#include "servers/word/Document.h"

namespace zeqx::word {

// Reads the file into the (new) document. False with a description for a
// file that cannot be read, is not a zip package or has no
// word/document.xml (not a Word document).
bool ReadDocx(const std::string& path, Document& document, std::wstring* error);

// Writes through the platform's safe save. A template package (content
// type ...template.main+xml) when asTemplate, a document package
// otherwise. Answers 0 or an errno value, with a description.
int WriteDocx(const Document& document, const std::string& path, bool asTemplate, std::wstring* error);

// Whether a name calls for a template package: it ends in .dot or .dotx
// (letter case aside).
bool IsTemplateName(const std::string& path);

}  // namespace zeqx::word

// Plain-text files of a document: saving the story as text in a code page,
// and decoding a text file for InsertFile and Open.
#pragma once

#include <string>

#include "servers/word/Document.h"

namespace zeqx::word {

// WdLineEndingType: 0 CR LF, 1 CR, 2 LF, 3 LF CR. Other numbers give CR LF.
enum LineEnding { kCrLf = 0, kCrOnly = 1, kLfOnly = 2, kLfCr = 3 };

// The story as text: a paragraph per line; a table row per line with its
// cells separated by tabs; an index field's entries one per line; pictures
// and kept XML leave nothing; a page break ends a line.
std::wstring StoryText(const Document& document, const std::wstring& lineEnd);

struct TextSaveResult {
  // Characters the code page cannot hold, each written as '?'.
  long substituted = 0;
};

// Saves as text through the platform's safe save in code page 936 (GBK),
// 65001 (UTF-8, no BOM) or 1200 (UTF-16 little-endian with a BOM). Answers
// 0 or an errno value (EINVAL, with a description, for another code page).
int SaveText(const Document& document, const std::string& path, int codePage, int lineEnding,
             TextSaveResult* result, std::wstring* error);

// A text file decoded for InsertFile: UTF-8 (a BOM dropped), UTF-16 with a
// BOM, else code page 936. False with a description when it cannot be read.
bool ReadTextFile(const std::string& path, std::wstring* text, std::wstring* error);

}  // namespace zeqx::word

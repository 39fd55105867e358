// Text files of a document: the story as lines in a code page, and text
// files decoded for insertion.
#include "servers/word/TextExport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/FileSystem.h"
#include "platform/base/SafeSave.h"
#include "platform/base/TextCodec.h"
#include "servers/word/Fields.h"

namespace zeqx::word {

namespace {

// Adds no line end after the paragraph; the caller chooses what follows. A break inside becomes
// lineEnd, so "a\fb" gives two lines in the body but "a b" in a table cell, where AppendBlocks
// passes a blank. The mark \x01 is dropped.
void AppendParagraph(const Paragraph& p, const std::wstring& lineEnd, std::wstring& out) {
  for (const Run& run : p.runs)
    for (wchar_t c : run.text) {
      if (c == L'\f' || c == L'\v')
        out += lineEnd;
      else if (c != L'\x01')
        out += c;
    }
}

void AppendBlocks(const Document& document, const Blocks& blocks, const std::wstring& lineEnd, std::wstring& out) {
  for (const Block& block : blocks) {
    if (auto p = std::get_if<Paragraph>(&block)) {
      AppendParagraph(*p, lineEnd, out);
      out += lineEnd;
    } else if (auto t = std::get_if<std::shared_ptr<Table>>(&block)) {
      for (const Row& row : (*t)->rows) {
        for (size_t c = 0; c < row.cells.size(); ++c) {
          // A cell that continues a merge down still takes its place here, so later columns keep
          // their tabs; a cell merged across counts once and leaves its row with fewer tabs.
          if (c > 0) out += L'\t';
          // A cell's paragraphs stay on the row's line, separated by blanks.
          std::wstring cell;
          // Only paragraphs are taken: a table or an index field inside a cell leaves nothing, and
          // empty paragraphs ahead of the first text add no blank.
          for (const Block& inner : row.cells[c].content)
            if (auto ip = std::get_if<Paragraph>(&inner)) {
              if (!cell.empty()) cell += L' ';
              AppendParagraph(*ip, L" ", cell);
            }
          out += cell;
        }
        out += lineEnd;
      }
    } else if (auto f = std::get_if<std::shared_ptr<IndexField>>(&block)) {
      // The entries are worked out anew from the story, the styles and the page at each export.
      for (const IndexEntry& e : ComputeEntries(**f, document.Story(), document.Styles(), document.GetSection().page)) {
        out += e.text;
        if ((*f)->pageNumbers()) out += L'\t' + std::to_wstring(e.page);
        out += lineEnd;
      }
    }
  }
}

const wchar_t* LineEnd(int lineEnding) {
  switch (lineEnding) {
    case kCrOnly: return L"\r";
    case kLfOnly: return L"\n";
    case kLfCr: return L"\n\r";
    default: return L"\r\n";
  }
}

}  // namespace

std::wstring StoryText(const Document& document, const std::wstring& lineEnd) {
  std::wstring out;
  // The paragraphs "A" and "" arrive as "A\r\n\r\n" and are cut to "A\r\n". The size test below
  // keeps the subtraction from wrapping: a story of one empty paragraph is just "\r\n" and stays.
  AppendBlocks(document, document.Story(), lineEnd, out);
  // Word writes no line end after the story's last, empty paragraph.
  if (out.size() >= lineEnd.size() * 2 && out.compare(out.size() - 2 * lineEnd.size(), 2 * lineEnd.size(), lineEnd + lineEnd) == 0)
    out.resize(out.size() - lineEnd.size());
  return out;
}

int SaveText(const Document& document, const std::string& path, int codePage, int lineEnding, TextSaveResult* result,
             std::wstring* error) {
  const std::wstring text = StoryText(document, LineEnd(lineEnding));
  std::string bytes;
  long substituted = 0;
  if (codePage == 936) {
    // Counting bytes works because a GBK trail byte is 0x40 or above, never '?' (0x3F). With one
    // '?' in the text and two characters GBK lacks, the count is 3 - 1 = 2.
    bytes = WideToCp936(text);
    // The codec writes one '?' for each character GBK cannot hold.
    substituted = static_cast<long>(std::count(bytes.begin(), bytes.end(), '?') - std::count(text.begin(), text.end(), L'?'));
  } else if (codePage == 65001) {
    bytes = WideToUtf8(text);
  } else if (codePage == 1200) {
    bytes = EncodeText(text, TextEncoding::Utf16LeBom);
  } else {
    // Refused before the file is touched; result keeps what the caller had in it.
    if (error) *error = L"The text encoding " + std::to_wstring(codePage) + L" is not supported (936, 65001 or 1200).";
    return EINVAL;
  }
  if (result) result->substituted = substituted;
  const int rc = WriteFileSafely(path, bytes);
  if (rc != 0 && error) *error = L"The file " + Utf8ToWide(path) + L" cannot be saved: " + Utf8ToWide(std::strerror(rc)) + L".";
  return rc;
}

bool ReadTextFile(const std::string& path, std::wstring* text, std::wstring* error) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    if (error) *error = L"The file " + Utf8ToWide(path) + L" cannot be opened.";
    return false;
  }
  // UTF-16 must be recognised first, since its Latin letters hold a zero byte each and would fail
  // the test for binary files below.
  const bool utf16 = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  if (!utf16 && bytes.find('\0') != std::string::npos) {
    if (error) *error = L"The file " + Utf8ToWide(path) + L" is neither a Word document nor a text file.";
    return false;
  }
  *text = DecodeText(bytes);
  return true;
}

}  // namespace zeqx::word

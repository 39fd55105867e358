// CQXDataNode::SeparateString, the string splitter under path addressing.
//
// Its working state is static and shared by every call, so the splitter
// (and SplitPath, GetNode and the path forms above it) serves one thread at
// a time. Each call sets the whole state before it uses it. The buffer grows
// with the text, so no length is cut off.
#include <string>

#include "datatree/QXDataNode.h"
#include "platform/mfc/AfxMessageBox.h"

namespace {

struct SplitterState {
  std::wstring buffer;  // the text without separators at its ends
  size_t position;      // where the scan stands
  size_t tokenStart;
  bool quoted;          // the current token is wrapped in quotation marks
};

SplitterState g_splitter;

// With quote handling, a quotation mark at the token's start or after a
// backslash opens a stretch up to the next quotation mark that is not after
// a backslash; that closing mark's index, or npos when there is none.
size_t FindClosingQuote(const std::wstring& text, size_t open) {
  for (size_t i = open + 1; i < text.size(); ++i)
    if (text[i] == L'"' && text[i - 1] != L'\\') return i;
  return std::wstring::npos;
}

}  // namespace

int CQXDataNode::SeparateString(const wchar_t* text, wchar_t separator, CStringArray& tokens, bool quotes) {
  SplitterState& s = g_splitter;
  s.buffer.assign(text != nullptr ? text : L"");
  s.buffer.erase(0, s.buffer.find_first_not_of(separator));
  const size_t last = s.buffer.find_last_not_of(separator);
  s.buffer.erase(last == std::wstring::npos ? 0 : last + 1);
  s.position = 0;
  s.tokenStart = 0;
  s.quoted = false;

  if (separator == L'(' || separator == L')') {
    AfxMessageBox(L"SeparateString 提醒您，这个可能是个表，请使用 Nth 分解!", MB_OK, 0);
    return 0;
  }

  const std::wstring& buf = s.buffer;
  while (s.position < buf.size()) {
    s.tokenStart = s.position;
    s.quoted = false;
    size_t end = s.tokenStart;
    for (; end < buf.size() && buf[end] != separator; ++end) {
      if (!quotes || buf[end] != L'"') continue;
      if (end != s.tokenStart && buf[end - 1] != L'\\') break;  // begins the next token
      const size_t closing = FindClosingQuote(buf, end);
      if (closing == std::wstring::npos) continue;  // no partner: an ordinary character
      end = closing;
      s.quoted = buf[s.tokenStart] == L'"';
      break;
    }
    const size_t first = s.quoted ? s.tokenStart + 1 : s.tokenStart;
    tokens.Add(CString(buf.data() + first, static_cast<int>(end - first)));
    s.position = s.quoted ? end + 1 : end;
    while (s.position < buf.size() && buf[s.position] == separator) ++s.position;
  }
  return static_cast<int>(tokens.GetSize());
}

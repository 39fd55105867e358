// CQXDataNode::SeparateString, the string splitter under path addressing.
//
// The buffer grows with the text, so no length is cut off; every call
// works in its own state, so calls on different trees may run at once.
#include <string>

#include "datatree/QXDataNode.h"
#include "platform/mfc/AfxMessageBox.h"

namespace {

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
  if (separator == L'(' || separator == L')') {
    AfxMessageBox(L"SeparateString 提醒您，这个可能是个表，请使用 Nth 分解!", MB_OK, 0);
    return 0;
  }

  // The text without separators at its ends.
  std::wstring buf(text != nullptr ? text : L"");
  buf.erase(0, buf.find_first_not_of(separator));
  const size_t last = buf.find_last_not_of(separator);
  buf.erase(last == std::wstring::npos ? 0 : last + 1);

  size_t position = 0;  // where the scan stands
  while (position < buf.size()) {
    const size_t tokenStart = position;
    bool quoted = false;  // the token is wrapped in quotation marks
    size_t end = tokenStart;
    for (; end < buf.size() && buf[end] != separator; ++end) {
      if (!quotes || buf[end] != L'"') continue;
      if (end != tokenStart && buf[end - 1] != L'\\') break;  // begins the next token
      const size_t closing = FindClosingQuote(buf, end);
      if (closing == std::wstring::npos) continue;  // no partner: an ordinary character
      end = closing;
      quoted = buf[tokenStart] == L'"';
      break;
    }
    const size_t first = quoted ? tokenStart + 1 : tokenStart;
    tokens.Add(CString(buf.data() + first, static_cast<int>(end - first)));
    position = quoted ? end + 1 : end;
    while (position < buf.size() && buf[position] == separator) ++position;
  }
  return static_cast<int>(tokens.GetSize());
}

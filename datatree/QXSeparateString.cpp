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
// a backslash. The splitter asks for openings in increasing order, so an
// answer (a closing mark's index, or npos for none) also holds for every
// later opening before it: the text is scanned once, however many
// quotation marks without a partner it holds.
class ClosingQuotes {
 public:
  explicit ClosingQuotes(const std::wstring& text) : m_text(text) {}
  size_t After(size_t open) {
    if (m_next == std::wstring::npos || m_next > open) return m_next;
    size_t i = open + 1;
    while (i < m_text.size() && !(m_text[i] == L'"' && m_text[i - 1] != L'\\')) ++i;
    m_next = i < m_text.size() ? i : std::wstring::npos;
    return m_next;
  }

 private:
  const std::wstring& m_text;
  size_t m_next = 0;  // no closing mark stands at 0, so 0 means "not yet scanned"
};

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

  ClosingQuotes closings(buf);
  size_t position = 0;  // where the scan stands
  while (position < buf.size()) {
    const size_t tokenStart = position;
    bool quoted = false;  // the token is wrapped in quotation marks
    size_t end = tokenStart;
    for (; end < buf.size() && buf[end] != separator; ++end) {
      if (!quotes || buf[end] != L'"') continue;
      if (end != tokenStart && buf[end - 1] != L'\\') break;  // begins the next token
      const size_t closing = closings.After(end);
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

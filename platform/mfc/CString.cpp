// CString over std::wstring, with MFC's clamping of positions and counts.
#include "platform/mfc/CString.h"

#include <algorithm>
#include <cwchar>

#include "platform/base/Locale.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win32/Crt.h"

namespace {

// Turns a signed MFC position or count into one within 0..limit: with limit 5, -3 gives 0 and 9
// gives 5. The sign is tested before the cast, because a negative int cast to size_t becomes huge
// and would clamp to limit instead of 0.
size_t Clamp(int value, size_t limit) {
  if (value < 0) return 0;
  return std::min(static_cast<size_t>(value), limit);
}

// wcschr also matches the terminator of chars, so without the NUL test a NUL character in the
// string would belong to every set and be trimmed.
bool InSet(const wchar_t* chars, wchar_t c) { return c != L'\0' && std::wcschr(chars, c) != nullptr; }

}  // namespace

CString::CString(const wchar_t* text) {
  if (text) m_str = text;
}

CString::CString(const wchar_t* text, int length) {
  if (text && length > 0) m_str.assign(text, static_cast<size_t>(length));
}

CString::CString(const tagVARIANT& value) {
  VARIANT text;
  VariantInit(&text);
  const HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
  if (FAILED(hr)) AfxThrowOleException(hr);
  // The length comes from the BSTR itself, so NULs inside the text are kept. A null BSTR stands
  // for an empty string.
  if (text.bstrVal != nullptr) m_str.assign(text.bstrVal, SysStringLen(text.bstrVal));
  // The text has been copied into m_str by now, so the converted BSTR can be freed.
  VariantClear(&text);
}

CString::CString(wchar_t ch, int repeat) {
  if (repeat > 0) m_str.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(const wchar_t* text) {
  if (text == nullptr)
    m_str.clear();
  else
    m_str.assign(text);  // std::wstring::assign copes with text inside m_str
  return *this;
}

CString& CString::operator=(wchar_t ch) {
  m_str.assign(1, ch);
  return *this;
}

wchar_t* CString::GetBuffer() { return m_str.data(); }

wchar_t* CString::GetBuffer(int minLength) {
  // The limit is half the size_t range, which no int exceeds, so the clamp only turns a negative
  // minLength into 0.
  const size_t want = Clamp(minLength, static_cast<size_t>(-1) >> 1);
  // Only grows. The NUL padding counts as text until ReleaseBuffer: "abc" with minLength 10
  // reports a length of 10.
  if (want > m_str.size()) m_str.resize(want, L'\0');
  return m_str.data();
}

// Unlike GetBuffer(int), this sets the length exactly, cutting longer text and padding shorter
// text with NULs.
wchar_t* CString::GetBufferSetLength(int length) {
  m_str.resize(Clamp(length, static_cast<size_t>(-1) >> 1), L'\0');
  return m_str.data();
}

// A negative length drops everything from the first NUL on: after GetBuffer(10) and writing "abc"
// with its terminator, the length is 3. An explicit length can only shorten the string, never
// extend it past what GetBuffer reserved.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0)
    m_str.resize(std::wcslen(m_str.c_str()));
  else
    m_str.resize(std::min(static_cast<size_t>(newLength), m_str.size()));
}

CString CString::Left(int count) const { return CString(m_str.substr(0, Clamp(count, m_str.size()))); }

CString CString::Mid(int first) const {
  const size_t from = Clamp(first, m_str.size());
  return CString(m_str.substr(from));
}

CString CString::Mid(int first, int count) const {
  const size_t from = Clamp(first, m_str.size());
  // The count is limited to what remains after from, so Mid(3, 10) of "abcde" gives "de". A first
  // beyond the end gives an empty string.
  return CString(m_str.substr(from, Clamp(count, m_str.size() - from)));
}

CString CString::Right(int count) const {
  // n never exceeds the length, so the subtraction below cannot wrap around.
  const size_t n = Clamp(count, m_str.size());
  return CString(m_str.substr(m_str.size() - n));
}

int CString::Find(wchar_t ch, int start) const {
  // A negative start searches from the beginning here, while the substring overload answers -1 for
  // it.
  if (start < 0) start = 0;
  const size_t at = m_str.find(ch, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const wchar_t* sub, int start) const {
  // A start equal to the length is still accepted, so an empty sub is found at the very end.
  if (sub == nullptr || start < 0 || static_cast<size_t>(start) > m_str.size()) return -1;
  const size_t at = m_str.find(sub, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const {
  const size_t at = m_str.rfind(ch);
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const wchar_t* chars) const {
  if (chars == nullptr) return -1;
  const size_t at = m_str.find_first_of(chars);
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_str.size() && zeqx::IsSpace(m_str[i])) ++i;
  m_str.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(wchar_t ch) {
  const wchar_t set[2] = {ch, L'\0'};
  // A NUL ch makes an empty set, so nothing is trimmed.
  return TrimLeft(set);
}

CString& CString::TrimLeft(const wchar_t* chars) {
  if (chars == nullptr) return *this;
  size_t i = 0;
  while (i < m_str.size() && InSet(chars, m_str[i])) ++i;
  m_str.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = m_str.size();
  while (n > 0 && zeqx::IsSpace(m_str[n - 1])) --n;
  m_str.resize(n);
  return *this;
}

CString& CString::TrimRight(wchar_t ch) {
  const wchar_t set[2] = {ch, L'\0'};
  return TrimRight(set);
}

CString& CString::TrimRight(const wchar_t* chars) {
  if (chars == nullptr) return *this;
  size_t n = m_str.size();
  while (n > 0 && InSet(chars, m_str[n - 1])) --n;
  m_str.resize(n);
  return *this;
}

// Trimming the right end first leaves fewer characters to shift when the front is erased.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const wchar_t* chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::MakeUpper() {
  for (wchar_t& c : m_str) c = zeqx::ToUpper(c);
  return *this;
}

CString& CString::MakeLower() {
  for (wchar_t& c : m_str) c = zeqx::ToLower(c);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_str.begin(), m_str.end());
  return *this;
}

int CString::Replace(wchar_t from, wchar_t to) {
  int n = 0;
  for (wchar_t& c : m_str)
    if (c == from) {
      c = to;
      ++n;
    }
  return n;
}

// Builds the result in out while searching the unchanged m_str, so inserted text is never searched
// again: replacing "a" with "aa" in "aba" gives "aabaa" and returns 2.
int CString::Replace(const wchar_t* from, const wchar_t* to) {
  // An empty from would match at pos without moving it on, and the loop would not end.
  if (from == nullptr || *from == L'\0') return 0;
  // A null to deletes the matches.
  const std::wstring f(from), t(to ? to : L"");
  std::wstring out;
  int n = 0;
  size_t pos = 0;
  for (size_t at; (at = m_str.find(f, pos)) != std::wstring::npos; pos = at + f.size(), ++n) {
    out.append(m_str, pos, at - pos);
    out += t;
  }
  // pos now stands just after the last match, so the tail is still to be copied. With no match
  // m_str is left as it was.
  if (n > 0) {
    out.append(m_str, pos, std::wstring::npos);
    m_str.swap(out);
  }
  return n;
}

int CString::Remove(wchar_t ch) {
  const size_t before = m_str.size();
  // std::remove moves the kept characters forward and returns their new end; erase then cuts off
  // the leftover tail.
  m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
  return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, wchar_t ch) {
  // A negative index inserts at the front and one past the end appends.
  m_str.insert(Clamp(index, m_str.size()), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const wchar_t* text) {
  if (text) m_str.insert(Clamp(index, m_str.size()), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  const size_t at = Clamp(index, m_str.size());
  // Delete(3, 10) on "abcde" removes only "de", and a negative count removes nothing.
  m_str.erase(at, Clamp(count, m_str.size() - at));
  return GetLength();
}

// Both sides are read as C strings, so the comparison stops at the first NUL. A null other
// compares as empty text.
int CString::Compare(const wchar_t* other) const { return std::wcscmp(m_str.c_str(), other ? other : L""); }

int CString::CompareNoCase(const wchar_t* other) const { return _wcsicmp(m_str.c_str(), other ? other : L""); }

void CString::FormatV(const wchar_t* format, va_list args) {
  if (format == nullptr) {
    m_str.clear();
    return;
  }
  zeqx::FormatWide(m_str, format, args);
}

void CString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
  if (format == nullptr) return;
  // Formatting goes to a separate string, so arguments that point into m_str stay valid until the
  // new text is complete.
  std::wstring more;
  va_list args;
  va_start(args, format);
  zeqx::FormatWide(more, format, args);
  va_end(args);
  m_str += more;
}

CString& CString::operator+=(const CString& other) {
  m_str += other.m_str;
  return *this;
}

CString& CString::operator+=(const wchar_t* text) {
  if (text) m_str += text;
  return *this;
}

CString& CString::operator+=(wchar_t ch) {
  m_str += ch;
  return *this;
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
// The operand is copied first and the copy extended, so a keeps its value; a null b adds nothing.
CString operator+(const CString& a, const wchar_t* b) { return CString(a) += b; }
CString operator+(const wchar_t* a, const CString& b) { return CString(a) += b; }
CString operator+(const CString& a, wchar_t b) { return CString(a) += b; }
CString operator+(wchar_t a, const CString& b) { return CString(a) += b; }

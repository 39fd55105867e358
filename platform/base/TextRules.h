// The small text rules that the readers of the library's files share:
// blanks and trimming (ini and .reg lines, connection strings, XML values)
// and hex digits (.reg data, GUID texts).
#pragma once

#include <cstddef>
#include <string_view>

namespace zeqx {

// Which characters count as blanks: spaces and tabs around the names and
// values of ini and .reg lines, or those and line ends, which connection
// strings and XML text may also carry.
enum class Blanks { SpaceTab, SpaceTabLineEnd };

template <class Char>
constexpr bool IsBlank(Char c, Blanks blanks = Blanks::SpaceTab) {
  return c == ' ' || c == '\t' || (blanks == Blanks::SpaceTabLineEnd && (c == '\r' || c == '\n'));
}

namespace text_rules {
template <class Char>
constexpr std::basic_string_view<Char> TrimLeft(std::basic_string_view<Char> s, Blanks blanks) {
  while (!s.empty() && IsBlank(s.front(), blanks)) s.remove_prefix(1);
  return s;
}
template <class Char>
constexpr std::basic_string_view<Char> TrimRight(std::basic_string_view<Char> s, Blanks blanks) {
  while (!s.empty() && IsBlank(s.back(), blanks)) s.remove_suffix(1);
  return s;
}
}  // namespace text_rules

// The text without the blanks at its start, its end, or both.
constexpr std::wstring_view TrimLeft(std::wstring_view s, Blanks b = Blanks::SpaceTab) { return text_rules::TrimLeft(s, b); }
constexpr std::wstring_view TrimRight(std::wstring_view s, Blanks b = Blanks::SpaceTab) { return text_rules::TrimRight(s, b); }
constexpr std::wstring_view Trim(std::wstring_view s, Blanks b = Blanks::SpaceTab) { return TrimLeft(TrimRight(s, b), b); }
constexpr std::string_view Trim(std::string_view s, Blanks b = Blanks::SpaceTab) {
  return text_rules::TrimLeft(text_rules::TrimRight(s, b), b);
}

// The value of a hex digit, or -1 for any other character.
constexpr int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// The number that s makes up when it is all hex digits, 1 to maxDigits of
// them (at most 16, so out cannot overflow); false for anything else.
constexpr bool ParseHexNumber(std::wstring_view s, size_t maxDigits, unsigned long long& out) {
  if (s.empty() || s.size() > maxDigits || s.size() > 16) return false;
  unsigned long long value = 0;
  for (wchar_t c : s) {
    const int d = HexDigitValue(c);
    if (d < 0) return false;
    value = value << 4 | static_cast<unsigned>(d);
  }
  out = value;
  return true;
}

}  // namespace zeqx

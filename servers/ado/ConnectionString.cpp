// The OLE DB connection-string reader.
#include "servers/ado/ConnectionString.h"

#include "platform/base/TextRules.h"
#include "platform/win32/Crt.h"

namespace zeqx::ado {
namespace {

// Blanks here include line ends: a connection string may be wrapped.
void SkipBlanks(std::wstring_view text, size_t& at) {
  while (at < text.size() && IsBlank(text[at], Blanks::SpaceTabLineEnd)) ++at;
}

std::wstring TrimBlanksRight(std::wstring_view text) { return std::wstring(TrimRight(text, Blanks::SpaceTabLineEnd)); }

}  // namespace

bool ConnectionString::Parse(std::wstring_view text, std::wstring* error) {
  std::vector<std::pair<std::wstring, std::wstring>> attributes;
  size_t at = 0;
  for (;;) {
    SkipBlanks(text, at);
    if (at == text.size()) break;
    if (text[at] == L';') {  // an empty pair, as in "a=1;;b=2" or a trailing ';'
      ++at;
      continue;
    }
    // The name runs to the first single '='; "==" is a '=' inside it.
    std::wstring name;
    for (;;) {
      if (at == text.size() || text[at] == L';') {
        *error = L"attribute without '=': " + TrimBlanksRight(name);
        return false;
      }
      if (text[at] == L'=') {
        // Doubled signs are taken from the left, so "a==b=1" gives the name "a=b" and the value
        // "1", and "a===1" gives the name "a=" and the value "1".
        if (at + 1 < text.size() && text[at + 1] == L'=') {
          name += L'=';
          at += 2;
          continue;
        }
        ++at;
        break;
      }
      name += text[at++];
    }
    name = TrimBlanksRight(name);
    if (name.empty()) {
      *error = L"attribute without a name";
      return false;
    }
    SkipBlanks(text, at);
    std::wstring value;
    // A quote opens a quoted value just when it is the first character after the blanks; further
    // on, as in a=b"c, it is ordinary text.
    if (at < text.size() && (text[at] == L'"' || text[at] == L'\'')) {
      const wchar_t quote = text[at++];
      for (;;) {
        if (at == text.size()) {
          *error = L"unclosed quote in the value of " + name;
          return false;
        }
        // The other kind of quote and ';' are plain text in here: 'it''s;"x"' reads as it's;"x".
        if (text[at] == quote) {
          if (at + 1 < text.size() && text[at + 1] == quote) {
            value += quote;
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        value += text[at++];
      }
      SkipBlanks(text, at);
      if (at < text.size() && text[at] != L';') {
        *error = L"text after the quoted value of " + name;
        return false;
      }
    } else {
      // With nothing after the '=', as in "a=" or "a=;", the value is empty but the pair is still
      // stored, so Find returns a pointer to an empty string and not nullptr.
      const size_t end = text.find(L';', at);
      value = TrimBlanksRight(text.substr(at, end == std::wstring_view::npos ? std::wstring_view::npos : end - at));
      at = end == std::wstring_view::npos ? text.size() : end;
    }
    if (at < text.size()) ++at;  // the ';'
    attributes.emplace_back(std::move(name), std::move(value));
  }
  // Reached once the whole text has been read. The error returns above leave m_attributes alone,
  // and a successful Parse replaces the earlier attributes instead of adding to them.
  m_attributes.swap(attributes);
  return true;
}

const std::wstring* ConnectionString::Find(std::wstring_view name) const {
  // _wcsicmp needs a terminating NUL, which a string_view does not promise, hence the copy.
  const std::wstring key(name);
  // The last occurrence wins, as with the providers.
  for (auto it = m_attributes.rbegin(); it != m_attributes.rend(); ++it)
    if (_wcsicmp(it->first.c_str(), key.c_str()) == 0) return &it->second;
  return nullptr;
}

}  // namespace zeqx::ado

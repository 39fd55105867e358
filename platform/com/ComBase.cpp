// GUID texts: the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include "platform/com/ComBase.h"

#include <cwchar>
#include <string_view>

#include "platform/base/TextRules.h"

namespace {

// Reads exactly `digits` hex digits at text[*pos].
bool ReadHex(const wchar_t* text, size_t* pos, int digits, unsigned long long* value) {
  const size_t count = static_cast<size_t>(digits);
  // Too few characters left give an empty run, which ParseHexNumber refuses, so the view never
  // reaches past the terminator.
  const std::wstring_view run(text + *pos, std::wcslen(text + *pos) < count ? 0 : count);
  if (!zeqx::ParseHexNumber(run, count, *value)) return false;
  *pos += count;
  return true;
}

// At the end of the text the NUL differs from the c asked for, so pos stays put and later reads
// remain inside the string.
bool Expect(const wchar_t* text, size_t* pos, wchar_t c) {
  if (text[*pos] != c) return false;
  ++*pos;
  return true;
}

}  // namespace

namespace zeqx {

// Parses into a local g and copies it out only at the end, so *guid is unchanged on failure.
bool ParseGuid(const wchar_t* text, GUID* guid) {
  if (text == nullptr || guid == nullptr) return false;
  GUID g{};
  size_t pos = 0;
  unsigned long long v = 0;
  if (!Expect(text, &pos, L'{') || !ReadHex(text, &pos, 8, &v)) return false;
  g.Data1 = static_cast<DWORD>(v);
  if (!Expect(text, &pos, L'-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!Expect(text, &pos, L'-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  if (!Expect(text, &pos, L'-')) return false;
  for (int i = 0; i < 8; ++i) {
    // The last dash falls after two of the eight Data4 bytes, splitting them into groups of 4 and
    // 12 digits.
    if (i == 2 && !Expect(text, &pos, L'-')) return false;
    if (!ReadHex(text, &pos, 2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  // Anything after the closing brace makes the text malformed.
  if (!Expect(text, &pos, L'}') || text[pos] != L'\0') return false;
  *guid = g;
  return true;
}

std::wstring FormatGuid(REFGUID g) {
  // The text is 38 characters, 32 digits with four dashes and two braces, so 39 with the
  // terminator.
  wchar_t buffer[40];
  std::swprintf(buffer, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1),
                static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buffer;
}

}  // namespace zeqx

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size) {
  const std::wstring text = zeqx::FormatGuid(guid);
  if (buffer == nullptr || size < static_cast<int>(text.size()) + 1) return 0;
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size()) + 1;
}

// A null text is refused by ParseGuid and also ends as E_INVALIDARG.
HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
  if (iid == nullptr) return E_INVALIDARG;
  return zeqx::ParseGuid(text, iid) ? S_OK : E_INVALIDARG;
}

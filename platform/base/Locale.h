// The process's private "C.UTF-8" locale object and what the layers ask of
// it: full Unicode case mapping, case folding of names and white space, all
// independent of the host's global locale.
#pragma once

#include <locale.h>

#include <string>
#include <string_view>

#include "platform/PlatformApi.h"

namespace zeqx {

// Made on first use and never freed, as formatting may run from static
// destructors; "C" where the system has no "C.UTF-8".
ZEQX_PLATFORM_API locale_t CLocale();

ZEQX_PLATFORM_API wchar_t ToUpperUnicode(wchar_t c);
ZEQX_PLATFORM_API wchar_t ToLowerUnicode(wchar_t c);

// The same; ASCII, which most names are, is mapped inline (the locale maps
// exactly the ASCII letters and nothing else below 0x80).
inline wchar_t ToUpper(wchar_t c) {
  if (c < 0 || c >= 0x80) return ToUpperUnicode(c);
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
}
inline wchar_t ToLower(wchar_t c) {
  if (c < 0 || c >= 0x80) return ToLowerUnicode(c);
  return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
}

// Unicode white space.
ZEQX_PLATFORM_API bool IsSpace(wchar_t c);

// Names of sections, keys and values are compared by their upper-cased
// form (full Unicode mapping).
ZEQX_PLATFORM_API std::wstring FoldCase(std::wstring_view name);
// The same into out, whose storage is reused: lookups fold without
// allocating.
ZEQX_PLATFORM_API void FoldCaseInto(std::wstring_view name, std::wstring& out);

}  // namespace zeqx

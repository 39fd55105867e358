// Case maps and white space through one private locale object.
#include "platform/base/Locale.h"

#include <algorithm>
#include <cwctype>

namespace zeqx {

// Supplies the one locale object that the case maps and the white-space test below pass to the _l
// functions, so setlocale elsewhere cannot change their results. The static's initialiser runs
// once, even when threads race to the first call.
locale_t CLocale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return l;
  }();
  return loc;
}

wchar_t ToUpperUnicode(wchar_t c) { return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), CLocale())); }
wchar_t ToLowerUnicode(wchar_t c) { return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), CLocale())); }
bool IsSpace(wchar_t c) { return iswspace_l(static_cast<wint_t>(c), CLocale()) != 0; }

std::wstring FoldCase(std::wstring_view name) {
  std::wstring out;
  FoldCaseInto(name, out);
  return out;
}

void FoldCaseInto(std::wstring_view name, std::wstring& out) {
  out.resize(name.size());
  // Each character maps to exactly one, so out keeps the length of name.
  std::transform(name.begin(), name.end(), out.begin(), ToUpper);
}

}  // namespace zeqx

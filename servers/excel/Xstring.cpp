// The "_xHHHH_" escape of OOXML string items.
#include "servers/excel/Xstring.h"

#include "platform/base/TextCodec.h"

namespace zeqx::excel {
namespace {

// The code unit of an escape at text[at], or -1 when none starts there.
long EscapeAt(std::string_view text, size_t at) {
  // The length test must come first, as the others index up to at + 6. It also lets DecodeXstring
  // ask about a position at the very end of the text.
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return -1;
  long unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return -1;
    // For "_x0041_" the digits build up as 0, 0, 4, 65.
    unit = unit * 16 + digit;
  }
  return unit;
}

}  // namespace

std::string DecodeXstring(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const long unit = EscapeAt(text, at);
    if (unit < 0) {
      out += text[at++];
      continue;
    }
    char32_t point = static_cast<char32_t>(unit);
    size_t length = 7;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate counts only when the escape right after it is a low one. D83D with DE00
      // gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and both escapes, 14 characters, are consumed.
      const long low = EscapeAt(text, at + 7);
      if (low < 0xDC00 || low > 0xDFFF) {
        out += text.substr(at, 7);  // a lone surrogate is no character
        at += 7;
        continue;
      }
      point = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
      length = 14;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += text.substr(at, 7);
      at += 7;
      continue;
    }
    out += WideToUtf8(std::wstring(1, static_cast<wchar_t>(point)));
    at += length;
  }
  return out;
}

std::string ProtectXstring(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    // Only the underscore is escaped, and it is then copied as usual: "_x0041_" becomes
    // "_x005F_x0041_". Decoding turns "_x005F_" into "_" and goes on after it, so the rest is not
    // taken for an escape.
    if (EscapeAt(text, at) >= 0) out += "_x005F";
    out += text[at];
  }
  return out;
}

}  // namespace zeqx::excel

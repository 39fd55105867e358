// UTF-8, UTF-16 and code page 936 conversions, written out for UTF and
// through iconv for GBK.
#include "platform/base/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace zeqx {
namespace {

// Converts text between wchar_t strings, one code point per element, and UTF-8, UTF-16 or code
// page 936 bytes. DecodeText picks the encoding from the bytes and reports it, and EncodeText
// takes that value to write text back the same way. The UTF conversions work through the helpers
// here one character at a time, while code page 936 goes through Iconv on a whole buffer. No state
// is kept between calls. Malformed UTF input turns into this replacement character, whereas Iconv
// puts '?'.
constexpr char32_t kReplacement = 0xFFFD;

// Callers cast any wchar_t to c, so surrogates and values above 0x10FFFF are replaced before the
// length is chosen. U+4E2D falls in the three-byte range and gives E4 B8 AD.
void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at bytes[i]; advances i. Returns false (and
// advances by one byte) on a malformed sequence.
bool DecodeUtf8(std::string_view bytes, size_t& i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  size_t len;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2; c = b0 & 0x1F; min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3; c = b0 & 0x0F; min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4; c = b0 & 0x07; min = 0x10000;
  } else {
    ++i;
    return false;
  }
  // This check must precede the loop, which reads up to bytes[i + len - 1]. Since only one byte is
  // skipped, E4 B8 at the end of the input fails twice and Utf8ToWide gives two replacement
  // characters.
  if (i + len > bytes.size()) {
    ++i;
    return false;
  }
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(bytes[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // min refuses overlong forms: C0 80 decodes to 0, below the 0x80 that a two-byte sequence must
  // reach. On failure c may hold a partial value, so callers use it only after true.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += len;
  return true;
}

// Gives an empty string when iconv has no such converter, which a caller cannot tell from empty
// input.
std::string Iconv(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
  // Only a first guess: 100 ASCII bytes start with 216 bytes of room but need 400 as 4-byte
  // wchar_t, so the E2BIG branch doubles it once.
  std::string out(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t used = 0;
  while (srcLeft > 0) {
    // Worked out afresh each round, because a resize may move the buffer. iconv has already
    // advanced src and srcLeft past what it converted, so the next round resumes there.
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {
      // EILSEQ or EINVAL: one bad unit becomes '?' and the rest goes on.
      const bool fromWide = std::string_view(from) == "WCHAR_T";
      // Wide input is skipped by a whole wchar_t; a single byte would leave src in the middle of a
      // character and garble the rest.
      const size_t skip = fromWide ? sizeof(wchar_t) : 1;
      // Makes room for the '?' written below, which takes sizeof(wchar_t) bytes in wide output and
      // one byte otherwise.
      if (out.size() - used < 8) out.resize(out.size() * 2);
      if (std::string_view(to) == "WCHAR_T") {
        const wchar_t q = L'?';
        out.replace(used, sizeof q, reinterpret_cast<const char*>(&q), sizeof q);
        used += sizeof q;
      } else {
        out[used++] = '?';
      }
      // The skip is capped at srcLeft, so a cut-off last character ends the loop instead of
      // wrapping the count. src moves first because its step depends on the old srcLeft.
      src += skip < srcLeft ? skip : srcLeft;
      srcLeft -= skip < srcLeft ? skip : srcLeft;
    }
  }
  iconv_close(cd);
  out.resize(used);
  return out;
}

// UTF-16 code units from bytes in either byte order; an odd last byte is
// not a unit and is left out.
std::u16string UnitsFromBytes(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  return units;
}

// Appends after what out already holds, which lets EncodeText put the BOM there first.
void AppendUnitBytes(std::string& out, std::u16string_view units, bool bigEndian) {
  out.reserve(out.size() + units.size() * 2);
  for (char16_t u : units) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t w : text) AppendUtf8(out, static_cast<char32_t>(w));
  return out;
}

std::wstring Utf8ToWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t c;
    out += DecodeUtf8(bytes, i, c) ? static_cast<wchar_t>(c) : static_cast<wchar_t>(kReplacement);
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  char32_t c;
  while (i < bytes.size())
    if (!DecodeUtf8(bytes, i, c)) return false;
  return true;
}

std::u16string WideToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t w : text) {
    auto c = static_cast<char32_t>(w);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c >= 0x10000) {
      // U+1F600 becomes 0xF600 here; its top ten bits, 0x3D, give D83D and its low ten, 0x200,
      // give DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 | (c >> 10));
      out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::wstring Utf16ToWide(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // Only a high surrogate directly followed by a low one makes a pair, and the extra ++i
    // consumes the second unit. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += static_cast<wchar_t>(kReplacement);
    } else {
      out += static_cast<wchar_t>(u);
    }
  }
  return out;
}

std::string WideToUtf16Le(std::wstring_view text) {
  std::string out;
  AppendUnitBytes(out, WideToUtf16(text), false);
  return out;
}

std::u16string Utf16LeUnits(std::string_view bytes) { return UnitsFromBytes(bytes, false); }

std::wstring Cp936ToWide(std::string_view bytes) {
  const std::string raw = Iconv("WCHAR_T", "GBK", bytes);
  return std::wstring(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
}

std::string WideToCp936(std::wstring_view text) {
  return Iconv("GBK", "WCHAR_T",
               std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

std::wstring DecodeText(std::string_view bytes, TextEncoding* encoding) {
  TextEncoding enc;
  std::wstring text;
  // Drops the two BOM bytes; call it only when bytes holds at least two, as substr throws
  // otherwise.
  auto utf16 = [&](bool bigEndian) { return Utf16ToWide(UnitsFromBytes(bytes.substr(2), bigEndian)); };
  // BOMs are tested before validity, because EF BB BF is itself well-formed UTF-8 and would
  // otherwise stay in the text as U+FEFF. Empty and pure ASCII input reach the Utf8 branch.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    enc = TextEncoding::Utf8Bom;
    text = Utf8ToWide(bytes.substr(3));
  } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
    enc = TextEncoding::Utf16LeBom;
    text = utf16(false);
  } else if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
    enc = TextEncoding::Utf16BeBom;
    text = utf16(true);
  } else if (IsValidUtf8(bytes)) {
    enc = TextEncoding::Utf8;
    text = Utf8ToWide(bytes);
  } else {
    enc = TextEncoding::Cp936;
    text = Cp936ToWide(bytes);
  }
  if (encoding) *encoding = enc;
  return text;
}

std::string EncodeText(std::wstring_view text, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: return WideToUtf8(text);
    case TextEncoding::Utf8Bom: return "\xEF\xBB\xBF" + WideToUtf8(text);
    case TextEncoding::Cp936: return WideToCp936(text);
    case TextEncoding::Utf16LeBom:
    case TextEncoding::Utf16BeBom: {
      const bool be = encoding == TextEncoding::Utf16BeBom;
      std::string out = be ? "\xFE\xFF" : "\xFF\xFE";
      AppendUnitBytes(out, WideToUtf16(text), be);
      return out;
    }
  }
  return std::string();
}

std::string TextToRegData(const wchar_t* text) {
  std::string data = WideToUtf16Le(text ? text : L"");
  // L"ab" gives 61 00 62 00 00 00, six bytes; a null text gives just the two zero bytes.
  data.append(2, '\0');
  return data;
}

std::wstring RegDataToText(const unsigned char* data, size_t size) {
  std::u16string units = Utf16LeUnits(std::string_view(reinterpret_cast<const char*>(data), size));
  // find returns npos when there is no NUL, so min then keeps all the units.
  units.resize(std::min(units.size(), units.find(u'\0')));  // the text ends at its terminator
  return Utf16ToWide(units);
}

}  // namespace zeqx

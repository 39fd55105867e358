// Conversions between the library's wchar_t text (UTF-32 here) and the
// encodings found at its boundaries: UTF-8 (paths, files), UTF-16 (registry
// data, Windows files) and code page 936 (files from Chinese Windows).
#pragma once

#include <string>
#include <string_view>

#include "platform/PlatformApi.h"

namespace zeqx {

// Invalid input never fails: an unpaired surrogate or a bad byte becomes
// U+FFFD, so a conversion always gives text.
ZEQX_PLATFORM_API std::string WideToUtf8(std::wstring_view text);
ZEQX_PLATFORM_API std::wstring Utf8ToWide(std::string_view bytes);
ZEQX_PLATFORM_API std::u16string WideToUtf16(std::wstring_view text);
ZEQX_PLATFORM_API std::wstring Utf16ToWide(std::u16string_view text);

// UTF-16 in little-endian bytes, as registry data holds text; no BOM and
// no terminator. Utf16LeUnits leaves out an odd last byte.
ZEQX_PLATFORM_API std::string WideToUtf16Le(std::wstring_view text);
ZEQX_PLATFORM_API std::u16string Utf16LeUnits(std::string_view bytes);

// The REG_SZ bytes of text: UTF-16LE with the terminating NUL, (length + 1)
// x 2 bytes, so registry byte counts match Windows exactly. NULL is empty.
ZEQX_PLATFORM_API std::string TextToRegData(const wchar_t* text);
// The text held in size bytes of registry data: the UTF-16LE code units up
// to the first NUL, or up to the end of the data when it holds none (an odd
// last byte is not a code unit and is ignored).
ZEQX_PLATFORM_API std::wstring RegDataToText(const unsigned char* data, size_t size);

// True when bytes are well-formed UTF-8.
ZEQX_PLATFORM_API bool IsValidUtf8(std::string_view bytes);

// Code page 936 through iconv ("GBK"). Unmappable characters become '?'.
ZEQX_PLATFORM_API std::wstring Cp936ToWide(std::string_view bytes);
ZEQX_PLATFORM_API std::string WideToCp936(std::wstring_view text);

// How a text file on disk is encoded, so that a writer can keep it.
enum class TextEncoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Cp936 };

// Reads a whole file's bytes: a BOM decides; otherwise valid UTF-8 is UTF-8
// and anything else is code page 936.
ZEQX_PLATFORM_API std::wstring DecodeText(std::string_view bytes, TextEncoding* encoding = nullptr);
// The bytes of text in that encoding, with its BOM where it has one.
ZEQX_PLATFORM_API std::string EncodeText(std::wstring_view text, TextEncoding encoding);

}  // namespace zeqx

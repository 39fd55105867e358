// The C runtime's wide-character helpers as the Windows C runtime defines
// them, on top of glibc.
//
// Formats follow the Windows wide printf family: "%s" and "%c" take wide
// arguments, "%S" and "%C" narrow ones, "%I64d" a 64-bit integer. Every
// formatting entry point here follows those rules, not glibc's.
// Unlike Windows, a truncated result is always terminated, and numbers are
// formatted in the "C" locale whatever the process locale is, as _wtof
// reads them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/PlatformApi.h"

// Formats into buffer[0..count). Returns the number of characters written
// (without the terminator), or -1 when the text does not fit in count - 1
// characters; the buffer then holds the first count - 1 characters and a
// terminator. A count of 0 writes nothing and returns -1.
ZEQX_PLATFORM_API int _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
ZEQX_PLATFORM_API int _snwprintf(wchar_t* buffer, size_t count, const wchar_t* format, ...);

// The integer and real read the C library's way: leading blanks, a sign,
// the longest numeric prefix, 0 when there is none. Reals are read in the
// "C" locale whatever the process locale is; integers saturate at the int
// range.
ZEQX_PLATFORM_API int _wtoi(const wchar_t* text);
ZEQX_PLATFORM_API long _wtol(const wchar_t* text);
ZEQX_PLATFORM_API double _wtof(const wchar_t* text);

// Deletes a file; 0 on success, -1 on failure (errno set).
ZEQX_PLATFORM_API int _wremove(const wchar_t* path);
// Renames a file or folder; 0 on success, -1 on failure (errno set). As on
// Windows, an existing newName is never replaced: that fails with EEXIST.
ZEQX_PLATFORM_API int _wrename(const wchar_t* oldName, const wchar_t* newName);

// Case-blind ordinal comparison with full Unicode case mapping (both sides
// lower-cased, as the Windows runtime does).
ZEQX_PLATFORM_API int _wcsicmp(const wchar_t* a, const wchar_t* b);
ZEQX_PLATFORM_API int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);

namespace zeqx {

// Formats with the Windows rules into out (replacing its contents): "%s"
// and "%c" take wide arguments, "%S" and "%C" narrow (UTF-8) ones, and a
// byte or character that is not text shows as U+FFFD, so every argument
// is converted. "%n" stores nothing. Returns false, with out empty, only
// when the result would pass 2^26 characters.
ZEQX_PLATFORM_API bool FormatWide(std::wstring& out, const wchar_t* format, va_list args);

}  // namespace zeqx

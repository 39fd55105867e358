// Win32's code-page conversion to wide characters and lstrlenA. The ANSI
// code page of this platform is UTF-8, with code page 936 for bytes that
// are not valid UTF-8 (text carried over from Chinese Windows).
#pragma once

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

#define CP_ACP 0
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

// With CP_UTF8: fail instead of giving U+FFFD for a malformed sequence.
#define MB_ERR_INVALID_CHARS 0x8

extern "C" {

// The length of text in bytes, without the terminator; 0 for NULL.
ZEQX_PLATFORM_API int lstrlenA(LPCSTR text);

// Converts byteCount bytes (-1: up to and including the terminator) from
// codePage (CP_ACP, CP_THREAD_ACP, CP_UTF8 or 936) into wide. With
// wideCount 0 nothing is written and the count needed is returned; else the
// count written. 0 on failure: an unknown code page, a NULL
// argument, a buffer too small, or a malformed sequence with
// MB_ERR_INVALID_CHARS.
ZEQX_PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR wide,
                                          int wideCount);
}

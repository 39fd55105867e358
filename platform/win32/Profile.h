// The Windows profile (ini file) functions, with their documented rules:
// sections and keys compared without regard to case, the first of duplicate
// keys wins, blanks around names and values trimmed, one pair of enclosing
// quotes stripped, ';' comment lines, a NULL key deleting a section and a
// NULL value deleting a key, and each function's list and buffer rules.
// Files in UTF-8 (with or without BOM), UTF-16 with BOM, or code page 936
// are read; a write keeps the file's encoding, comments and order, and
// replaces the file atomically. Parsed files are cached by path and
// modification time.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

extern "C" {
ZEQX_PLATFORM_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                                 DWORD size, LPCWSTR fileName);
ZEQX_PLATFORM_API DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName);
ZEQX_PLATFORM_API DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
ZEQX_PLATFORM_API UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
ZEQX_PLATFORM_API BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
}

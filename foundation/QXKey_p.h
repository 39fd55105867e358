// The registry side of the per-user settings and the parts of the settings
// key path. Internal to the library.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/Registry.h"

// Reads root\path's value name as text; false, text untouched, when the key
// or the value is missing or its data is over 4096 bytes.
bool ReadQXKeyValue(HKEY root, const wchar_t* path, const wchar_t* name, CString& text);
// Creates or opens root\path and sets name to text as REG_SZ.
bool WriteQXKeyValue(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text);

// "SOFTWARE\<company>\<software>\<version>"
CString GetQXKeyRegPath();
// Looked up in the System section of a cache that holds no file, so the
// company is "Zel Kor" and the other two parts are empty.
CString GetRegCompanyName();
CString GetRegSoftName();
CString GetRegVersion();

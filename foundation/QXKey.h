// Per-user settings: named text values under the current user's settings
// key, HKEY_CURRENT_USER\SOFTWARE\Zel Kor. Numbers and flags are stored as
// text: a double as "%f" (six decimals) when that reads back as the same
// double, otherwise as the shortest text that does ("1e-07",
// "0.1234567"); an int as "%d", a bool as "True" or "False". They are read
// back with _wtof, _wtoi, and a case-blind comparison with "True". Numbers
// use the C locale's decimal point whatever the host's locale.
//
// Every call returns true on success. A failed read leaves its
// out-parameter as it was: the settings key or the value is missing, or the
// value is longer than 2047 characters.
#pragma once

#include "foundation/QXBaseLibApi.h"
#include "platform/mfc/CString.h"

namespace QX {

QXBASELIB_API bool GetQXKey(const wchar_t* name, CString& value);
// Copies the text with its terminator only when it is shorter than length
// characters.
QXBASELIB_API bool GetQXKey(const wchar_t* name, wchar_t* buffer, unsigned int length);
QXBASELIB_API bool GetQXKey(const wchar_t* name, double& value);
QXBASELIB_API bool GetQXKey(const wchar_t* name, int& value);
QXBASELIB_API bool GetQXKey(const wchar_t* name, bool& value);

// Creates the settings key when it is missing.
QXBASELIB_API bool SetQXKey(const wchar_t* name, const wchar_t* value);
QXBASELIB_API bool SetQXKey(const wchar_t* name, const double& value);
QXBASELIB_API bool SetQXKey(const wchar_t* name, const int& value);
QXBASELIB_API bool SetQXKey(const wchar_t* name, bool value);
// A narrow string would otherwise become the bool true: write L"text".
bool SetQXKey(const wchar_t* name, const char* value) = delete;

}  // namespace QX

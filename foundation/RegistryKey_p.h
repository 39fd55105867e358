// A holder of one open registry key, closed when the holder goes. Each int
// result is 1 on success and 0 on failure.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/Registry.h"

class CRegistryKey {
 public:
  CRegistryKey() = default;
  ~CRegistryKey() { Close(); }
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  void Close();
  // Opens (Create: creates or opens) subKey of parent; a key held before
  // is closed first. An empty subKey opens parent itself.
  int Open(HKEY parent, const wchar_t* subKey, REGSAM access);
  int Create(HKEY parent, const wchar_t* subKey, REGSAM access);

  // The text of value name, up to its first NUL and never past the data
  // the registry returned, read as UTF-16 whatever the value's type. 0
  // with text empty when the value does not exist or cannot be read.
  int QueryString(CString& text, const wchar_t* name);
  // Stores text as a REG_SZ value.
  int SetString(const wchar_t* text, const wchar_t* name);
  // The name of the sub-key at index (names of up to 1023 characters).
  int EnumKey(DWORD index, CString& name);
  int QuerySubKeyCount(DWORD* count);

 private:
  HKEY m_hKey = nullptr;
};

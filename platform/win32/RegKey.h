// ATL's registry key holder, as far as the library uses it. Text values are
// stored in the REG_SZ form of TextCodec.h (TextToRegData).
#pragma once

#include "platform/PlatformApi.h"
#include "platform/win32/Registry.h"

// Owns one open key; the destructor closes it. Results are the registry's
// error codes (ERROR_SUCCESS on success).
class ZEQX_PLATFORM_API CRegKey {
 public:
  CRegKey() = default;
  ~CRegKey();
  CRegKey(const CRegKey&) = delete;
  CRegKey& operator=(const CRegKey&) = delete;

  // Creates parent\keyName, or opens it when it exists, and holds it in
  // place of any key held before.
  LONG Create(HKEY parent, LPCWSTR keyName, LPWSTR keyClass = nullptr, DWORD options = REG_OPTION_NON_VOLATILE,
              REGSAM access = KEY_READ | KEY_WRITE, LPSECURITY_ATTRIBUTES security = nullptr,
              LPDWORD disposition = nullptr);
  // Sets the text value valueName (NULL or empty: the default value) of the
  // sub-key keyName, which is created when missing; an empty keyName means
  // the held key itself, opened again.
  LONG SetKeyValue(LPCWSTR keyName, LPCWSTR value, LPCWSTR valueName = nullptr);
  // Sets valueName of the held key to value as REG_SZ.
  LONG SetStringValue(LPCWSTR valueName, LPCWSTR value);
  LONG Close();

  operator HKEY() const { return m_hKey; }  // NOLINT: implicit, as in ATL

  HKEY m_hKey = nullptr;
};

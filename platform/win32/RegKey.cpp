// The registry key holder over the registry functions.
#include "platform/win32/RegKey.h"

#include "platform/base/TextCodec.h"

// Wraps the registry functions around one shared handle, m_hKey, which Create replaces and Close
// clears; failures come back as their error codes.
CRegKey::~CRegKey() { Close(); }

LONG CRegKey::Create(HKEY parent, LPCWSTR keyName, LPWSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, LPDWORD disposition) {
  HKEY key = nullptr;
  const LONG result = RegCreateKeyExW(parent, keyName, 0, keyClass, options, access, security, &key, disposition);
  if (result == ERROR_SUCCESS) {
    // The old key is released only once the new one is open, so a failed call keeps it and parent
    // may be the held key itself.
    Close();
    m_hKey = key;
  }
  return result;
}

LONG CRegKey::SetKeyValue(LPCWSTR keyName, LPCWSTR value, LPCWSTR valueName) {
  // This local holder closes the sub-key on return, leaving m_hKey untouched.
  CRegKey key;
  const LONG result = key.Create(m_hKey, keyName);
  if (result != ERROR_SUCCESS) return result;
  return key.SetStringValue(valueName, value);
}

LONG CRegKey::SetStringValue(LPCWSTR valueName, LPCWSTR value) {
  const std::string data = zeqx::TextToRegData(value);
  return RegSetValueExW(m_hKey, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

LONG CRegKey::Close() {
  if (m_hKey == nullptr) return ERROR_SUCCESS;
  const LONG result = RegCloseKey(m_hKey);
  // Cleared even when closing failed, so a later Close, such as the destructor's, does nothing.
  m_hKey = nullptr;
  return result;
}

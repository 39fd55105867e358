// The registry key holder over the registry functions, and the REG_SZ data
// form shared by every reader and writer of text values.
#include "platform/win32/RegKey.h"

#include "platform/win32/TextCodec.h"

CRegKey::~CRegKey() { Close(); }

LONG CRegKey::Create(HKEY parent, LPCWSTR keyName, LPWSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, LPDWORD disposition) {
  HKEY key = nullptr;
  const LONG result = RegCreateKeyExW(parent, keyName, 0, keyClass, options, access, security, &key, disposition);
  if (result == ERROR_SUCCESS) {
    Close();
    m_hKey = key;
  }
  return result;
}

LONG CRegKey::SetKeyValue(LPCWSTR keyName, LPCWSTR value, LPCWSTR valueName) {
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
  m_hKey = nullptr;
  return result;
}

namespace zeqx {

std::string TextToRegData(const wchar_t* text) {
  const std::u16string units = WideToUtf16(text ? text : L"");
  std::string data;
  data.reserve((units.size() + 1) * 2);
  for (const char16_t unit : units) {
    data += static_cast<char>(unit & 0xFF);
    data += static_cast<char>(unit >> 8);
  }
  data.append(2, '\0');
  return data;
}

std::wstring RegDataToText(const BYTE* data, DWORD size) {
  std::u16string units;
  for (DWORD i = 0; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    units += unit;
  }
  return Utf16ToWide(units);
}

}  // namespace zeqx

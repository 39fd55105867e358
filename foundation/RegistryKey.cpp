// CRegistryKey over the registry functions. Text data is UTF-16LE bytes.
#include "foundation/RegistryKey_p.h"

#include <string>
#include <vector>

#include "platform/win32/TextCodec.h"

void CRegistryKey::Close() {
  if (m_hKey != nullptr) RegCloseKey(m_hKey);
  m_hKey = nullptr;
}

int CRegistryKey::Open(HKEY parent, const wchar_t* subKey, REGSAM access) {
  Close();
  return RegOpenKeyExW(parent, subKey, 0, access, &m_hKey) == ERROR_SUCCESS ? 1 : 0;
}

int CRegistryKey::Create(HKEY parent, const wchar_t* subKey, REGSAM access) {
  Close();
  DWORD disposition = 0;
  return RegCreateKeyExW(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &m_hKey,
                         &disposition) == ERROR_SUCCESS
             ? 1
             : 0;
}

int CRegistryKey::QueryString(CString& text, const wchar_t* name) {
  text.Empty();
  DWORD size = 0;
  if (RegQueryValueExW(m_hKey, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return 0;
  // The value may grow between the size query and the read; ask again then.
  std::vector<BYTE> data;
  LONG result;
  do {
    data.resize(size);
    result = RegQueryValueExW(m_hKey, name, nullptr, nullptr, data.data(), &size);
  } while (result == ERROR_MORE_DATA);
  if (result != ERROR_SUCCESS) return 0;

  std::u16string units;
  for (DWORD i = 0; i + 1 < size && i + 1 < data.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    units += unit;
  }
  text = CString(zeqx::Utf16ToWide(units));
  return 1;
}

int CRegistryKey::SetString(const wchar_t* text, const wchar_t* name) {
  const std::u16string units = zeqx::WideToUtf16(text ? text : L"");
  std::vector<BYTE> data;
  data.reserve((units.size() + 1) * 2);
  for (char16_t unit : units) {
    data.push_back(static_cast<BYTE>(unit & 0xFF));
    data.push_back(static_cast<BYTE>(unit >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return RegSetValueExW(m_hKey, name, 0, REG_SZ, data.data(), static_cast<DWORD>(data.size())) == ERROR_SUCCESS ? 1
                                                                                                                : 0;
}

int CRegistryKey::EnumKey(DWORD index, CString& name) {
  wchar_t buffer[1024];
  DWORD length = 1024;
  if (RegEnumKeyExW(m_hKey, index, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return 0;
  name = CString(buffer, static_cast<int>(length));
  return 1;
}

int CRegistryKey::QuerySubKeyCount(DWORD* count) {
  return RegQueryInfoKeyW(m_hKey, nullptr, nullptr, nullptr, count, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr) == ERROR_SUCCESS
             ? 1
             : 0;
}

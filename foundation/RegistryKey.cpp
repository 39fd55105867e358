// CRegistryKey over the registry functions, with the shared REG_SZ data form.
#include "foundation/RegistryKey_p.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/win32/RegKey.h"

// Keeps one registry handle: Open or Create fills it, the queries and SetString work on it, and
// Close releases it. Close nulls the handle, so closing twice, or closing and then destroying the
// holder, releases it once.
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
  // On ERROR_MORE_DATA the call has put the needed byte count in size, so the next resize fits: a
  // value grown from 10 to 14 bytes is read on the second pass.
  do {
    data.resize(size);
    result = RegQueryValueExW(m_hKey, name, nullptr, nullptr, data.data(), &size);
  } while (result == ERROR_MORE_DATA);
  if (result != ERROR_SUCCESS) return 0;

  // If the value was empty at the size query, the buffer is empty too and the read may report a
  // size without copying. The smaller count keeps the conversion inside the buffer.
  text = CString(zeqx::RegDataToText(data.data(), std::min<DWORD>(size, static_cast<DWORD>(data.size()))));
  return 1;
}

int CRegistryKey::SetString(const wchar_t* text, const wchar_t* name) {
  const std::string data = zeqx::TextToRegData(text);
  return RegSetValueExW(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size())) == ERROR_SUCCESS
             ? 1
             : 0;
}

// Length counts the terminator going in but not coming out. Callers step index up from 0 until the
// result is 0.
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

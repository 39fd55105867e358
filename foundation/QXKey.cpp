// Per-user settings as REG_SZ values under the settings key.
#include "foundation/QXKey.h"

#include <charconv>
#include <cwchar>
#include <string>

#include "foundation/IniFile_p.h"
#include "foundation/QXKey_p.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/Crt.h"
#include "platform/win32/RegKey.h"

namespace {

// The registry is told this many bytes, so 2047 characters and their
// terminator are the longest text that reads back.
constexpr DWORD kValueBytes = 4096;

CString LookUpSystemName(const wchar_t* key) {
  CIniFile ini;
  return ini.GetString(key, L"", L"System");
}

}  // namespace

bool ReadQXKeyValue(HKEY root, const wchar_t* path, const wchar_t* name, CString& text) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  BYTE data[kValueBytes];
  DWORD size = kValueBytes;
  // Whatever type the value has, its data is taken as text; the text ends
  // at the first NUL or where the returned data ends.
  const bool read = RegQueryValueExW(key, name, nullptr, nullptr, data, &size) == ERROR_SUCCESS;
  if (read) text = CString(zeqx::RegDataToText(data, size));
  RegCloseKey(key);
  return read;
}

bool WriteQXKeyValue(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text) {
  CRegKey key;
  if (key.Create(root, path, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE) != ERROR_SUCCESS) return false;
  const bool set = key.SetKeyValue(L"", text, name) == ERROR_SUCCESS;
  key.Close();
  return set;
}

CString GetQXKeyRegPath() {
  CString path;
  path.Format(L"SOFTWARE\\%s\\%s\\%s", GetRegCompanyName().GetString(), GetRegSoftName().GetString(),
              GetRegVersion().GetString());
  return path;
}

CString GetRegCompanyName() {
  CString company = LookUpSystemName(L"CompanyName");
  if (company.IsEmpty()) company = L"Zel Kor";
  return company;
}

// The software name and the version are read once and kept for the
// module's life (a settings path does not change while it runs); the
// language makes the first fill safe from any thread.
CString GetRegSoftName() {
  static const CString softName = LookUpSystemName(L"SoftName");
  return softName;
}

CString GetRegVersion() {
  static const CString version = LookUpSystemName(L"Version");
  return version;
}

namespace QX {

bool GetQXKey(const wchar_t* name, CString& value) {
  return ReadQXKeyValue(HKEY_CURRENT_USER, GetQXKeyRegPath(), name, value);
}

bool GetQXKey(const wchar_t* name, wchar_t* buffer, unsigned int length) {
  CString text;
  if (!GetQXKey(name, text) || text.GetLength() >= static_cast<int>(length)) return false;
  std::wmemcpy(buffer, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
  return true;
}

bool GetQXKey(const wchar_t* name, double& value) {
  CString text;
  if (!GetQXKey(name, text)) return false;
  value = _wtof(text);
  return true;
}

bool GetQXKey(const wchar_t* name, int& value) {
  CString text;
  if (!GetQXKey(name, text)) return false;
  value = _wtoi(text);
  return true;
}

bool GetQXKey(const wchar_t* name, bool& value) {
  CString text;
  if (!GetQXKey(name, text)) return false;
  value = text.CompareNoCase(L"True") == 0;
  return true;
}

bool SetQXKey(const wchar_t* name, const wchar_t* value) {
  return WriteQXKeyValue(HKEY_CURRENT_USER, GetQXKeyRegPath(), name, value);
}

bool SetQXKey(const wchar_t* name, const double& value) {
  CString text;
  text.Format(L"%f", value);
  // Six decimals keep most settings as peers have always seen them, but
  // would turn 1e-7 into 0 and 0.1234567 into 0.123457: such a value gets
  // the shortest text that reads back exactly.
  if (!(_wtof(text) == value)) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    text = CString(std::wstring(buffer, end));
  }
  return SetQXKey(name, text.GetString());
}

bool SetQXKey(const wchar_t* name, const int& value) {
  CString text;
  text.Format(L"%d", value);
  return SetQXKey(name, text.GetString());
}

bool SetQXKey(const wchar_t* name, bool value) { return SetQXKey(name, value ? L"True" : L"False"); }

}  // namespace QX

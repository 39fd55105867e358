// The ini-file cache over the profile functions.
//
// A load lists the file's sections into an array sized from the file, then
// reads every section's keys and values through a buffer of its own, so
// caches on different threads never share working state.
#include "foundation/IniFile_p.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <new>
#include <utility>

#include "platform/mfc/File.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Profile.h"

namespace {

// Key lists and values are read into this many characters, terminators
// included.
constexpr DWORD kValueBufferSize = 40960;
// At most this many characters of section names are read, however large
// the file.
constexpr int kSectionNamesLimit = 40957;


CString Upper(const wchar_t* text) {
  CString upper(text);
  upper.MakeUpper();
  return upper;
}

}  // namespace

CIniFile::CIniFile() : m_mapSections(10), m_pSectionNames(nullptr) {}

CIniFile::CIniFile(const wchar_t* path) : CIniFile() { SetFile(path); }

CIniFile::~CIniFile() {
  Clear();
  delete[] m_pSectionNames;
}

void CIniFile::SetFile(const wchar_t* path) {
  m_strFile = path;
  Load();
}

CString CIniFile::GetFile() const { return m_strFile; }

bool CIniFile::Load() {
  CFileStatus status;
  if (!CFile::GetStatus(m_strFile, status)) return false;

  delete[] m_pSectionNames;
  m_pSectionNames = nullptr;
  // One and a half characters per byte of the file, which no list of its
  // section names can exceed, but no more than the most that is read: a
  // large file needs no larger array.
  const double wanted = std::min(static_cast<double>(status.m_size) * 1.5, static_cast<double>(kSectionNamesLimit));
  const auto capacity = static_cast<DWORD>(wanted);
  m_pSectionNames = new (std::nothrow) wchar_t[capacity];
  if (m_pSectionNames == nullptr) {
    // The size shown is the file's size and a fifth, in 64 bits so that no
    // file is too large to report.
    CString text;
    text.Format(L"ini文件分配内存错！\n[%I64u]字节", static_cast<unsigned long long>(status.m_size + status.m_size / 5));
    ShowMessage(nullptr, text, L"X");
    return !m_mapSections.IsEmpty();
  }

  // One version of the file for every call below, however long the load
  // takes and whoever replaces the file meanwhile.
  const zeqx::ProfileSnapshot snapshot;
  CStringArray names;
  if (GetPrivateProfileSectionNamesW(m_pSectionNames, capacity, m_strFile) == 0 ||
      SplitMultiString(m_pSectionNames, names) == 0)
    return !m_mapSections.IsEmpty();

  Clear();
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    CIniSection* record = new CIniSection;
    if (!ReadSection(names[i], record, m_strFile, true)) {
      delete record;  // a section without keys is not cached
      continue;
    }
    record->m_strName = Upper(names[i]);
    // Names that differ only in case meet here: the later one stays.
    void*& slot = m_mapSections[record->m_strName];
    delete static_cast<CIniSection*>(slot);
    slot = record;
  }
  return !m_mapSections.IsEmpty();
}

CString CIniFile::GetString(const wchar_t* key, const wchar_t* defaultValue, const wchar_t* section) {
  CString value;
  const CIniSection* record = FindSection(Upper(section));
  if (record != nullptr && record->m_mapKeys.Lookup(Upper(key), value)) return value;
  return CString(defaultValue);
}

bool CIniFile::WriteString(const wchar_t* key, const wchar_t* value, const wchar_t* section) {
  const CString sectionName = Upper(section);
  CIniSection* record = FindSection(sectionName);
  if (record == nullptr) {
    record = new CIniSection;
    record->m_strName = sectionName;
    m_mapSections[sectionName] = record;
  }
  record->m_mapKeys[Upper(key)] = value;

  // The file gets the names as the caller spelled them.
  CStringArray keys, values;
  keys.Add(key);
  values.Add(value);
  return WriteKeys(section, keys, values, m_strFile);
}

int CIniFile::GetSection(const wchar_t* section, CStringArray& keys, CStringArray& values) {
  keys.RemoveAll();
  values.RemoveAll();
  if (const CIniSection* record = FindSection(Upper(section))) {
    CString key, value;
    for (POSITION pos = record->m_mapKeys.GetStartPosition(); pos != nullptr;) {
      record->m_mapKeys.GetNextAssoc(pos, key, value);
      keys.Add(key);
      values.Add(value);
    }
  }
  return static_cast<int>(keys.GetSize());
}

void CIniFile::Clear() {
  CString name;
  void* record = nullptr;
  for (POSITION pos = m_mapSections.GetStartPosition(); pos != nullptr;) {
    m_mapSections.GetNextAssoc(pos, name, record);
    delete static_cast<CIniSection*>(record);
  }
  m_mapSections.RemoveAll();
}

bool CIniFile::ReadSection(const wchar_t* section, CIniSection* record, const wchar_t* path, bool upperKeys) {
  CStringArray keys;
  CStringArray values;
  record->m_mapKeys.RemoveAll();

  ReadKeyValues(section, keys, values, path);
  record->m_mapKeys.InitHashTable(static_cast<UINT>(keys.GetSize()));
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    if (upperKeys) keys[i].MakeUpper();
    record->m_mapKeys[keys[i]] = std::move(values[i]);
  }
  return !record->m_mapKeys.IsEmpty();
}

bool CIniFile::ReadKeyValues(const wchar_t* section, CStringArray& keys, CStringArray& values, const wchar_t* path) {
  // On the heap, not the stack: a host thread may have a small stack. Left
  // unset, as every profile read terminates what it writes.
  const std::unique_ptr<wchar_t[]> buffer(new wchar_t[kValueBufferSize]);
  values.RemoveAll();

  int count = static_cast<int>(keys.GetSize());
  if (count == 0) {
    GetPrivateProfileStringW(section, nullptr, L"", buffer.get(), kValueBufferSize, path);
    count = SplitMultiString(buffer.get(), keys);
  }
  for (int i = 0; i < count; ++i) {
    GetPrivateProfileStringW(section, keys[i], L"", buffer.get(), kValueBufferSize, path);
    values.Add(buffer.get());
  }
  return true;
}

bool CIniFile::WriteKeys(const wchar_t* section, CStringArray& keys, CStringArray& values, const wchar_t* path) {
  // Without a path the profile functions would pick some file of their own.
  if (path == nullptr || *path == L'\0') return false;
  // Every write reaches the file before it returns, so the flush has nothing
  // left to fail on: a key that could not be written must count itself.
  bool written = true;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i)
    written = WritePrivateProfileStringW(section, keys[i], values[i], path) != FALSE && written;
  return WritePrivateProfileStringW(nullptr, nullptr, nullptr, path) == 1 && written;
}

int CIniFile::SplitMultiString(wchar_t* list, CStringArray& out) {
  out.RemoveAll();
  for (const wchar_t* text = list; *text != L'\0'; text += std::wcslen(text) + 1) out.Add(text);
  return static_cast<int>(out.GetSize());
}

int CIniFile::ShowMessage(HWND owner, const wchar_t* text, const wchar_t* flags) {
  UINT style = MB_OK;
  bool buttons = false;
  for (const wchar_t* flag = flags ? flags : L""; *flag != L'\0'; ++flag) {
    switch (*flag) {
      case L'!': style += MB_ICONEXCLAMATION; break;
      case L'?': style += MB_ICONQUESTION; break;
      case L'I': case L'i': style += MB_ICONINFORMATION; break;
      case L'X': case L'x': style += MB_ICONHAND; break;
      case L'Y': case L'y': case L'N': case L'n':
        if (!buttons) style += MB_YESNO;
        buttons = true;
        break;
      default: break;
    }
  }
  return MessageBoxW(owner, text, GetCaption(), style + MB_TASKMODAL);
}

CString CIniFile::GetCaption() { return CString(L"提示！"); }

CIniSection* CIniFile::FindSection(const CString& upperName) const {
  void* record = nullptr;
  return m_mapSections.Lookup(upperName, record) ? static_cast<CIniSection*>(record) : nullptr;
}

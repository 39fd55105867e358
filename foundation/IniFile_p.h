// The ini-file cache: the sections and keys of one ini file held in memory,
// looked up with names compared in upper case, and single keys written back
// through the profile functions. Internal to the library.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/Collections.h"
#include "platform/win32/WinTypes.h"

// One cached section: upper-cased key names to values in their own case.
class CIniSection {
 public:
  CIniSection() = default;
  CIniSection(const CIniSection&) = delete;
  CIniSection& operator=(const CIniSection&) = delete;

  CMapStringToString m_mapKeys;
  CString m_strName;  // upper-cased, the record's key in the cache
};

class CIniFile {
 public:
  CIniFile();
  // Sets the path and loads the file.
  explicit CIniFile(const wchar_t* path);
  ~CIniFile();
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  // Stores the path, then loads it, whatever the load gives.
  void SetFile(const wchar_t* path);
  CString GetFile() const;
  // Replaces the cache with the file's sections when the file lists at
  // least one; a missing file or one without sections leaves the cache as
  // it was, and so does a file too large for the section-name array (a
  // message box says so). True when the cache then holds a section.
  bool Load();

  // The cached value, or defaultValue.
  CString GetString(const wchar_t* key, const wchar_t* defaultValue, const wchar_t* section);
  // Sets the key in the cache (upper-cased) and in the file (as spelled);
  // true when the file took the key and the flush succeeded. With no path,
  // only the cache changes and the result is false.
  bool WriteString(const wchar_t* key, const wchar_t* value, const wchar_t* section);
  // The cached section's upper-cased key names and values; their count, 0
  // when the section is not cached.
  int GetSection(const wchar_t* section, CStringArray& keys, CStringArray& values);
  void Clear();

  // Fills record from the file; true when it holds a key.
  static bool ReadSection(const wchar_t* section, CIniSection* record, const wchar_t* path, bool upperKeys);
  // Reads the values of the named keys, or, when keys is empty, lists the
  // section's keys into it first. Always true.
  static bool ReadKeyValues(const wchar_t* section, CStringArray& keys, CStringArray& values, const wchar_t* path);
  // Writes each key with the value at the same index, then flushes; true
  // when every key was written and the flush succeeded. False without
  // writing when path is empty.
  static bool WriteKeys(const wchar_t* section, CStringArray& keys, CStringArray& values, const wchar_t* path);
  // Splits NUL-terminated texts ended by an empty one; their count.
  static int SplitMultiString(wchar_t* list, CStringArray& out);
  // A task-modal box with the cache's caption; flags: '!' exclamation, '?'
  // question, 'I' information, 'X' stop (each occurrence counts), any of
  // 'Y' and 'N' yes/no buttons. The button that closed it.
  static int ShowMessage(HWND owner, const wchar_t* text, const wchar_t* flags);
  static CString GetCaption();

 private:
  // The record cached under the upper-cased name, or NULL.
  CIniSection* FindSection(const CString& upperName) const;

  CString m_strFile;
  CMapStringToPtr m_mapSections;  // upper-cased name -> owned CIniSection*
  wchar_t* m_pSectionNames;
};

// CQXException: the library's exception value. A plain value thrown and
// caught by value; it carries an info text, the source file and line where
// it was raised, and a flag word that the library gives no meaning.
#pragma once

#include "foundation/QXBaseLibApi.h"
#include "platform/mfc/CString.h"

class QXBASELIB_API CQXException {
 public:
  CQXException();
  CQXException(const CQXException& other);
  CQXException& operator=(const CQXException& other);
  ~CQXException();

  // A value with file and line set, the info empty and the flag 0.
  static CQXException CreateQXExp(const wchar_t* file, const unsigned int& line);
  // A value with info, file and line set and the flag 0.
  static CQXException CreateQXExpWithInfo(const wchar_t* info, const wchar_t* file, const unsigned int& line);

  void SetExpInfo(const wchar_t* info);
  void SetExpLine(const unsigned int& line);
  void SetExpFile(const wchar_t* file);
  void SetExpFlag(const unsigned long& flag);

  // References to the fields themselves.
  const CString& GetExpInfo() const;
  const unsigned int& GetExpLine() const;
  const CString& GetExpFile() const;
  const unsigned long& GetExpFlag() const;

  // "Exception: <info> LINE: <line> FILE: <file>", the line as a signed
  // decimal (so 4294967295 reads -1).
  CString GetQuickExpReport();

 private:
  CString m_strExpInfo;
  unsigned int m_nExpLine;
  CString m_strExpFile;
  unsigned long m_dwExpFlag;
};

// The exception value: construction, copying and its one-line report.
#include "foundation/QXException.h"

// Carries an error as a plain value: the static creators fill a default value through the setters
// and return it, and the report turns its texts and line into one string. The numbers are zeroed
// here because they have no default of their own, while the texts start empty.
CQXException::CQXException() : m_nExpLine(0), m_dwExpFlag(0) {}

CQXException::CQXException(const CQXException& other)
    : m_strExpInfo(other.m_strExpInfo),
      m_nExpLine(other.m_nExpLine),
      m_strExpFile(other.m_strExpFile),
      m_dwExpFlag(other.m_dwExpFlag) {}

CQXException& CQXException::operator=(const CQXException& other) {
  m_strExpInfo = other.m_strExpInfo;
  m_nExpLine = other.m_nExpLine;
  m_strExpFile = other.m_strExpFile;
  m_dwExpFlag = other.m_dwExpFlag;
  return *this;
}

CQXException::~CQXException() = default;

// Starts from a default value, so whatever is not set here stays empty or 0.
CQXException CQXException::CreateQXExp(const wchar_t* file, const unsigned int& line) {
  CQXException e;
  e.SetExpFile(file);
  e.SetExpLine(line);
  return e;
}

CQXException CQXException::CreateQXExpWithInfo(const wchar_t* info, const wchar_t* file, const unsigned int& line) {
  CQXException e;
  e.SetExpInfo(info);
  e.SetExpFile(file);
  e.SetExpLine(line);
  return e;
}

void CQXException::SetExpInfo(const wchar_t* info) { m_strExpInfo = info; }
void CQXException::SetExpLine(const unsigned int& line) { m_nExpLine = line; }
void CQXException::SetExpFile(const wchar_t* file) { m_strExpFile = file; }
void CQXException::SetExpFlag(const unsigned long& flag) { m_dwExpFlag = flag; }

// The getters hand out references, so a caller that outlives the exception needs its own copy.
const CString& CQXException::GetExpInfo() const { return m_strExpInfo; }
const unsigned int& CQXException::GetExpLine() const { return m_nExpLine; }
const CString& CQXException::GetExpFile() const { return m_strExpFile; }
const unsigned long& CQXException::GetExpFlag() const { return m_dwExpFlag; }

CString CQXException::GetQuickExpReport() {
  CString report;
  report.Format(L"Exception: %s LINE: %d FILE: %s", m_strExpInfo.GetString(), static_cast<int>(m_nExpLine),
                m_strExpFile.GetString());
  return report;
}

// Setting an existing file aside for a save, and putting it back.
#include "reports/excel/SetAsideFile_p.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/FileSystem.h"
#include "platform/base/TextCodec.h"
#include "platform/mfc/File.h"
#include "platform/win32/Crt.h"
#include "platform/win32/LastError.h"

namespace QX {

namespace {

CString ErrnoText(int error) {
  return CString(zeqx::Utf8ToWide(std::strerror(error)));
}

}  // namespace

bool CSetAsideFile::SetAside(const wchar_t* path) {
  CFileStatus status;
  if (!CFile::GetStatus(path, status)) return true;
  // What Windows would not delete is not replaced either: a folder, and a
  // file marked read-only.
  if ((status.m_attribute & CFile::directory) != 0) {
    errno = EISDIR;
    return false;
  }
  if ((status.m_attribute & CFile::readOnly) != 0) {
    errno = EACCES;
    return false;
  }
  // A hidden name beside the file: the same folder, so the rename neither
  // copies nor crosses file systems. A name that is taken is skipped.
  const CString name(path);
  const int slash = name.ReverseFind(PATH_SEPARATOR);
  const CString folder = name.Left(slash + 1);
  const CString base = name.Mid(slash + 1);
  for (int n = 1; n <= 100; ++n) {
    CString aside;
    aside.Format(L"%s.%s.old-%d", folder.GetString(), base.GetString(), n);
    if (_wrename(path, aside) == 0) {
      m_path = name;
      m_aside = aside;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;  // errno is EEXIST
}

void CSetAsideFile::Commit() {
  if (m_aside.IsEmpty()) return;
  if (_wremove(m_aside) != 0) {
    const int error = errno;
    ReportExcelFailure(zeqx::Win32ErrorFromErrno(error, ERROR_ACCESS_DENIED),
                       L"the replaced file " + m_aside + L" could not be removed: " + ErrnoText(error));
  }
  m_aside.Empty();
}

CSetAsideFile::~CSetAsideFile() {
  if (m_aside.IsEmpty()) return;
  if (_wrename(m_aside, m_path) != 0) {
    const int error = errno;
    ReportExcelFailure(zeqx::Win32ErrorFromErrno(error, ERROR_ACCESS_DENIED),
                       L"the save failed and the old file stays as " + m_aside + L": " + ErrnoText(error));
  }
}

void ReportExcelFailure(DWORD error, const CString& line) {
  SetLastError(error);
  const std::string text = "QX::CExcelCal: " + zeqx::WideToUtf8(line.str()) + "\n";
  std::fputs(text.c_str(), stderr);
}

}  // namespace QX

// CFile over POSIX.
#include "platform/mfc/File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/base/TextCodec.h"
#include "platform/mfc/Exceptions.h"

BOOL CFile::GetStatus(const wchar_t* path, CFileStatus& status) {
  if (path == nullptr || *path == L'\0') return FALSE;
  const std::string native = zeqx::WideToUtf8(path);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return FALSE;
  const bool folder = S_ISDIR(st.st_mode);
  BYTE attribute = folder ? directory : normal;
  if (::access(native.c_str(), W_OK) != 0) attribute |= readOnly;
  status.m_size = folder ? 0 : static_cast<ULONGLONG>(st.st_size);
  status.m_attribute = attribute;
  return TRUE;
}

void CFile::Remove(const wchar_t* path) {
  if (path == nullptr || *path == L'\0') AfxThrowFileException(CFileException::badPath, ENOENT, path);
  if (::unlink(zeqx::WideToUtf8(path).c_str()) != 0) {
    const int error = errno;
    AfxThrowFileException(CFileException::ErrnoToException(error), error, path);
  }
}

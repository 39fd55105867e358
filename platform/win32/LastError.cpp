// The thread's last error and the one-line failure report.
#include "platform/win32/LastError.h"

#include <cerrno>
#include <cstdio>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }

void SetLastError(DWORD code) { t_lastError = code; }

namespace zeqx {

DWORD Win32ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_OUTOFMEMORY;
    case ENAMETOOLONG: return ERROR_BAD_PATHNAME;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_WRITE_FAULT;
  }
}

void ReportFailure(DWORD code, const std::string& line) {
  SetLastError(code);
  // One line (a path or an SQL text may hold line breaks), written at once
  // so that lines from two threads never interleave.
  std::string text = "zeqx: " + line + "\n";
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\n' || text[i] == '\r') text[i] = ' ';
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace zeqx

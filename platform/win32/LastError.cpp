// The thread's last error, the errno mapping and the one-line report.
#include "platform/win32/LastError.h"

#include <cerrno>
#include <cstdio>

namespace {
thread_local DWORD t_lastError = 0;
}  // namespace

void SetLastError(DWORD error) { t_lastError = error; }
DWORD GetLastError() { return t_lastError; }

namespace zeqx {

LONG Win32ErrorFromErrno(int error, LONG otherwise) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return ERROR_ACCESS_DENIED;
    case ENOENT: case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_OUTOFMEMORY;
    default: return otherwise;
  }
}

void ReportFailure(DWORD error, const std::string& line) {
  SetLastError(error);
  // Written at once, so that lines from two threads never interleave.
  std::string text = "zeqx: " + line + "\n";
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\n' || text[i] == '\r') text[i] = ' ';
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace zeqx

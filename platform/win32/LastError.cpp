// The thread's last error and the errno mapping.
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
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return otherwise;
  }
}

void ReportOutOfMemory(const char* what) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  if (what) std::fprintf(stderr, "ZeQx: %s ran out of memory\n", what);
}

}  // namespace zeqx

// The thread's last error, the errno mapping and the one-line report.
#include "platform/win32/LastError.h"

#include <cerrno>
#include <cstdio>

namespace {
// Holds one error code per thread and translates between errno values, Win32 codes and text. The
// two translation functions are plain lookups that leave the stored code alone, while both report
// functions set it before they write to stderr. Nothing here resets it after a success, so a code
// stays until the thread's next SetLastError.
thread_local DWORD t_lastError = 0;
}  // namespace

void SetLastError(DWORD error) { t_lastError = error; }
DWORD GetLastError() { return t_lastError; }

namespace zeqx {

LONG Win32ErrorFromErrno(int error, LONG otherwise) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return ERROR_ACCESS_DENIED;
    // POSIX gives ENOENT for a missing file as well as a missing folder, so both come out as the
    // path error.
    case ENOENT: return ERROR_PATH_NOT_FOUND;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    // The caller's fallback fits its own operation: the profile code passes ERROR_CANTREAD for
    // reads and ERROR_WRITE_FAULT for writes.
    default: return otherwise;
  }
}

std::string Win32ErrorText(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return "the operation completed successfully";
    case ERROR_FILE_NOT_FOUND: return "the system cannot find the file specified";
    case ERROR_PATH_NOT_FOUND: return "the system cannot find the path specified";
    case ERROR_ACCESS_DENIED: return "access is denied";
    case ERROR_INVALID_HANDLE: return "the handle is invalid";
    case ERROR_INVALID_DATA: return "the data is invalid";
    case ERROR_NOT_ENOUGH_MEMORY: return "not enough memory resources are available";
    case ERROR_OUTOFMEMORY: return "not enough memory";
    case ERROR_WRITE_FAULT: return "the system cannot write to the device";
    case ERROR_INVALID_PARAMETER: return "the parameter is incorrect";
    case ERROR_DISK_FULL: return "there is not enough space on the disk";
    case ERROR_BAD_PATHNAME: return "the path is not valid";
    case ERROR_FILENAME_EXCED_RANGE: return "the file name is too long";
    case ERROR_FILE_TOO_LARGE: return "the file is too large";
    case ERROR_CANTREAD: return "the file could not be read";
    case ERROR_CANTWRITE: return "the file could not be written";
    case ERROR_FILE_CORRUPT: return "the file is corrupt";
    // ERROR_MORE_DATA has no case, for example, and gives "error 234".
    default: return "error " + std::to_string(error);
  }
}

void ReportFailure(DWORD error, const std::string& line) {
  // Set before the text is built, so the code is recorded even if that allocation throws.
  SetLastError(error);
  // Written at once, so that lines from two threads never interleave.
  std::string text = line + "\n";
  // The bound spares the final newline: "a\nb" is written as "a b" and one line end.
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\n' || text[i] == '\r') text[i] = ' ';
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// Builds no text: it reports that memory ran out.
void ReportOutOfMemory(const char* what) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  // A null what leaves only the error code, which is how WritePrivateProfileStringW uses it.
  if (what) std::fprintf(stderr, "ZeQx: %s ran out of memory\n", what);
}

}  // namespace zeqx

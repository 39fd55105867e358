// The thread's last error, as Win32 keeps it, and the Win32 error codes.
//
// Operations whose result cannot say why they failed (a void, a 0) leave
// the reason here and, through zeqx::ReportFailure, on one line of stderr,
// so that a host learns what went wrong without a result to read.
#pragma once

#include <string>

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

// Error codes (GetLastError, and the LONG results of the registry).
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_FAULT 29L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L
#define ERROR_FILE_CORRUPT 1392L

// Each thread has its own; ERROR_SUCCESS until something sets it.
ZEQX_PLATFORM_API DWORD GetLastError();
ZEQX_PLATFORM_API void SetLastError(DWORD code);

namespace zeqx {

// The Win32 code closest to an errno value (ENOENT gives
// ERROR_PATH_NOT_FOUND, EACCES ERROR_ACCESS_DENIED, ...); ERROR_WRITE_FAULT
// for one without a closer code.
ZEQX_PLATFORM_API DWORD Win32ErrorFromErrno(int error);

// Sets the thread's last error to code and writes "zeqx: <line>" on stderr,
// as one line: line breaks in line become blanks. line is UTF-8.
ZEQX_PLATFORM_API void ReportFailure(DWORD code, const std::string& line);

}  // namespace zeqx

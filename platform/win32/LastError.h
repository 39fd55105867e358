// The thread's last error (SetLastError/GetLastError), the Win32 error codes
// the layers answer with, how a POSIX errno value becomes one, and the
// one-line report of a failure that a result cannot carry.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_FAULT 29L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_FILE_TOO_LARGE 223L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L
#define ERROR_FILE_CORRUPT 1392L

// Per thread, 0 when a thread starts.
ZEQX_PLATFORM_API void SetLastError(DWORD error);
ZEQX_PLATFORM_API DWORD GetLastError();

namespace zeqx {

// The Win32 error that Windows gives where POSIX gives error: a read-only
// or unwritable target is ERROR_ACCESS_DENIED (a folder in a file's place
// too, as on Windows), a missing folder ERROR_PATH_NOT_FOUND, a full disk
// ERROR_DISK_FULL, no memory ERROR_NOT_ENOUGH_MEMORY, a file over the size
// limit ERROR_FILE_TOO_LARGE, ...; otherwise for the rest.
ZEQX_PLATFORM_API LONG Win32ErrorFromErrno(int error, LONG otherwise);

// A short text for one of the codes above, as FormatMessage gives it ("the
// system cannot find the path specified"); "error <n>" for another code.
ZEQX_PLATFORM_API std::string Win32ErrorText(DWORD error);

// For an operation whose result cannot say why it failed (a void, a 0):
// sets the thread's last error to error and writes line on stderr, as one
// line (line breaks in it become blanks). line is UTF-8 and begins with
// the layer that speaks ("ZeQx data tree: ...").
ZEQX_PLATFORM_API void ReportFailure(DWORD error, const std::string& line);

// ReportFailure for running out of memory, without allocating: sets the
// last error ERROR_NOT_ENOUGH_MEMORY and, when what is not null, writes one
// line on stderr saying that what ran out of memory.
ZEQX_PLATFORM_API void ReportOutOfMemory(const char* what);

// Runs call and gives its result. An allocation that fails inside it (or a
// size beyond what a container can hold) gives failed instead, through
// ReportOutOfMemory(what), so that no exception leaves a C-style or
// MFC-style entry point and aborts the host.
template <class Result, class Call>
Result FailOnOutOfMemory(Result failed, const char* what, Call&& call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  ReportOutOfMemory(what);
  return failed;
}

}  // namespace zeqx

// The few file-system operations the layers share: whole-file reads, the
// atomic replace that every writer uses, and existence tests. Paths are
// native (UTF-8 bytes, '/' separated).
#pragma once

#include <string>
#include <sys/types.h>

#include "platform/PlatformApi.h"

// The native separator. Paths that Windows builds with a backslash are
// built with these instead.
#define PATH_SEPARATOR L'/'
#define PATH_SEPARATOR_STR L"/"

namespace zeqx {

// False when the file cannot be opened or read.
ZEQX_PLATFORM_API bool ReadWholeFile(const std::string& path, std::string& bytes);

// Writes bytes to a temporary file beside path, flushes it to disk and
// renames it over path, then flushes the folder, so a reader or a crash sees
// the old file or the new one, never a torn one. A new file gets mode; an existing file keeps its
// own mode. False (and path untouched) on any failure.
ZEQX_PLATFORM_API bool WriteFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0644);

// The native form (UTF-8 bytes) of a wide path; NULL gives the empty path.
ZEQX_PLATFORM_API std::string NativePath(const wchar_t* path);

// The folder part of a native path ("." for a bare name).
ZEQX_PLATFORM_API std::string FolderOf(const std::string& path);

ZEQX_PLATFORM_API bool IsDirectory(const std::string& path);
ZEQX_PLATFORM_API bool IsRegularFile(const std::string& path);
// Creates path and its missing parents (mode 0777 less the umask). True
// when the folder exists afterwards.
ZEQX_PLATFORM_API bool CreateDirectories(const std::string& path);

}  // namespace zeqx

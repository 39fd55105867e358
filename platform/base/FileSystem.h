// The few file-system operations the layers share: whole-file reads, paths
// and existence tests (SafeSave.h replaces files). Paths are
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

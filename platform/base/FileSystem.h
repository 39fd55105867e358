// The few file-system operations the layers share: whole-file reads, paths
// and existence tests (SafeSave.h replaces files). Paths are
// native (UTF-8 bytes, '/' separated).
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "platform/PlatformApi.h"

// The native separator. Paths that Windows builds with a backslash are
// built with these instead.
#define PATH_SEPARATOR L'/'
#define PATH_SEPARATOR_STR L"/"

namespace zeqx {

// Reads the file, as long as it was when opened, into one buffer of its
// size. False, with errno set and bytes as they were, when it cannot be
// opened or read (EISDIR for what is not a regular file), when it is longer
// than limit bytes (EFBIG, before anything is allocated), or when its
// buffer cannot be had (ENOMEM). A reader of files that outside programs
// write gives the limit its format documents.
ZEQX_PLATFORM_API bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit = SIZE_MAX);

// The native form (UTF-8 bytes) of a wide path; NULL gives the empty path.
ZEQX_PLATFORM_API std::string NativePath(const wchar_t* path);

// The folder part of a native path ("." for a bare name).
ZEQX_PLATFORM_API std::string FolderOf(const std::string& path);

// Identity and state of a file. A writer always renames a new file into
// place, so the inode changes with every write of ours; size and the
// nanosecond modification time catch edits made in place by others.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// False (with errno set) when the file cannot be examined for a reason other
// than its absence; a missing file gives a stamp with exists == false.
ZEQX_PLATFORM_API bool GetFileStamp(const std::string& path, FileStamp& stamp);

// The user's configuration folder, where the roaming application data and
// the user's hive live: $XDG_CONFIG_HOME when it is absolute (a relative one
// is ignored, as the XDG base directories ask), else $HOME/.config, else
// .config in the home folder of the password database; empty when none of
// them gives a folder. It may not exist yet.
ZEQX_PLATFORM_API std::string UserConfigFolder();

ZEQX_PLATFORM_API bool IsDirectory(const std::string& path);
ZEQX_PLATFORM_API bool IsRegularFile(const std::string& path);
// Creates path and its missing parents (mode 0777 less the umask). True
// when the folder exists afterwards.
ZEQX_PLATFORM_API bool CreateDirectories(const std::string& path);

}  // namespace zeqx

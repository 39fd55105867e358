// What the registry and the profile functions share: case folding of names,
// the stamp that tells a reader whether a file changed since it was parsed,
// and the exclusive lock under which a writer re-reads and replaces a file.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace zeqx {

// Names are compared by their upper-cased form (full Unicode mapping).
std::wstring FoldCase(std::wstring_view name);
// The same into out, whose storage is reused: lookups fold without
// allocating.
void FoldCaseInto(std::wstring_view name, std::wstring& out);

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
bool GetFileStamp(const std::string& path, FileStamp& stamp);

// An advisory lock (flock) held for the object's lifetime on the file or
// folder at path. A lock file is created with mode when it is missing.
class ExclusiveLock {
 public:
  ExclusiveLock(const std::string& path, bool isFolder, mode_t mode = 0600);
  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;
  // False when the lock could not be taken; errno tells why.
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace zeqx

// The exclusive lock under which a writer of a shared file (a hive, an ini
// file) re-reads it and replaces it, so that two processes never lose each
// other's changes.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/PlatformApi.h"

namespace zeqx {

// An advisory lock (flock) held for the object's lifetime on the file or
// folder at path. A lock file is created with mode when it is missing.
class ZEQX_PLATFORM_API ExclusiveLock {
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

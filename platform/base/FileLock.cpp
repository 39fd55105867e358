// Advisory locks over flock.
#include "platform/base/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace zeqx {

// The constructor opens the path and waits in flock until the lock is free; on failure m_fd stays
// or becomes -1, so held() is false and the destructor has nothing to close.
ExclusiveLock::ExclusiveLock(const std::string& path, bool isFolder, mode_t mode) {
  const int flags = isFolder ? (O_RDONLY | O_DIRECTORY | O_CLOEXEC) : (O_RDWR | O_CREAT | O_CLOEXEC);
  m_fd = ::open(path.c_str(), flags, mode);
  if (m_fd < 0) return;
  while (::flock(m_fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // close may overwrite the errno of flock.
    const int saved = errno;
    ::close(m_fd);
    m_fd = -1;
    errno = saved;
    return;
  }
}

ExclusiveLock::~ExclusiveLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing the descriptor releases the lock
}

}  // namespace zeqx

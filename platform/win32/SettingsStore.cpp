// Case folding, file stamps and advisory locks for the registry hives and
// the ini files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/win32/Crt.h"
#include "platform/win32/SettingsStore_p.h"

namespace zeqx {

// Folds names by upper-casing them character by character, records a file's identity, size and
// modification time to detect changes, and holds a flock on a file or folder from construction to
// destruction.
std::wstring FoldCase(std::wstring_view name) {
  std::wstring out;
  FoldCaseInto(name, out);
  return out;
}

void FoldCaseInto(std::wstring_view name, std::wstring& out) {
  out.resize(name.size());
  std::transform(name.begin(), name.end(), out.begin(), ToUpper);
}

bool GetFileStamp(const std::string& path, FileStamp& stamp) {
  stamp = FileStamp();
  struct stat st;
  // ENOTDIR counts as absence too: a parent in the path is not a folder, so the file cannot exist.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

ExclusiveLock::ExclusiveLock(const std::string& path, bool isFolder, mode_t mode) {
  const int flags = isFolder ? (O_RDONLY | O_DIRECTORY | O_CLOEXEC) : (O_RDWR | O_CREAT | O_CLOEXEC);
  m_fd = ::open(path.c_str(), flags, mode);
  if (m_fd < 0) return;
  while (::flock(m_fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // close may overwrite errno, so the flock error is kept for the caller, who reads it when
    // held() is false.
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

// Whole-file reads, atomic replacement and existence tests over POSIX.
#include "platform/win32/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/win32/TextCodec.h"

namespace zeqx {
namespace {

// Wraps POSIX calls so that callers see a plain success or failure. Reads gather into a local
// string and are handed over only when complete. A replacement goes through a temporary sibling
// file: WriteAll fills it, looping over short writes and EINTR, and it is renamed over the target
// only once it is synced and closed.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string NativePath(const wchar_t* path) { return path ? WideToUtf8(path) : std::string(); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the substring would be empty, so the root is returned; "a/b/c" gives "a/b".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Opening a folder read-only succeeds, so the type has to be checked here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string out;
  out.resize(static_cast<size_t>(st.st_size));
  size_t used = 0;
  for (;;) {
    // The size from fstat is only a first guess. A 10-byte file fills the buffer, which grows to
    // 4106 so that the next read can return 0 for the end; a zero-length request would return 0
    // too early.
    if (used == out.size()) out.resize(out.size() + 4096);
    const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(used);
  bytes.swap(out);
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, mode_t mode) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;

  static thread_local std::mt19937_64 rng{std::random_device{}()};
  const std::string temp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(rng() % 1000000007);
  // O_EXCL makes a name clash fail instead of overwriting another writer's temporary file.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  ok = ok && ::fchmod(fd, mode) == 0;  // the umask must not narrow an existing file's mode
  ok = ok && ::fsync(fd) == 0;
  // The close comes first in the expression so that the descriptor is released even after an
  // earlier step failed.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename is durable only once the folder's entries are on disk.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The final state decides, not ec, so a folder that already existed counts as success.
  return IsDirectory(path);
}

}  // namespace zeqx

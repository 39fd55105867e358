// Whole-file reads, paths and existence tests over POSIX.
#include "platform/base/FileSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "platform/base/TextCodec.h"

namespace zeqx {

// Wraps POSIX calls for the layers above, which pass native UTF-8 paths that NativePath makes from
// wide ones. The functions share no state; failures come back as false or an empty text, and
// ReadWholeFile and GetFileStamp also leave the reason in errno.
std::string NativePath(const wchar_t* path) { return path ? WideToUtf8(path) : std::string(); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the slash is at 0, where substr would give an empty path instead of the root.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The error arrives by value, so errno is read before close can change it.
  const auto fail = [fd](int error) {
    ::close(fd);
    errno = error;
    return false;
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (!S_ISREG(st.st_mode)) return fail(EISDIR);
  if (static_cast<unsigned long long>(st.st_size) > limit) return fail(EFBIG);
  std::string out;
  try {
    out.resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    return fail(ENOMEM);
  }
  size_t used = 0;
  // read may return fewer bytes than asked for, so the loop continues from used until the buffer
  // is full.
  while (used < out.size()) {
    const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) break;  // cut short since it was opened
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  // Drops the unread tail, which resize had filled with zero bytes.
  out.resize(used);
  bytes.swap(out);
  return true;
}

bool GetFileStamp(const std::string& path, FileStamp& stamp) {
  stamp = FileStamp();
  struct stat st;
  // ENOTDIR means that a parent in the path is not a folder, so the file is absent just as with
  // ENOENT.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg == '/') return xdg;
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else {
    // A service or a cron job may run without HOME; its account still has a
    // home folder.
    const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
    passwd entry;
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the account has no entry; only found tells the two apart.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  if (home.empty()) return std::string();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // "/home/a/" gives "/home/a/.config"; the root becomes empty first, so that "/" gives "/.config"
  // and not "//.config".
  return (home == "/" ? std::string() : home) + "/.config";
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
  // ec is not consulted: a folder that exists by now counts as success, whoever created it.
  return IsDirectory(path);
}

}  // namespace zeqx

// Replacing a file by a flushed temporary and a rename, over POSIX.
#include "platform/base/SafeSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/base/FileSystem.h"

namespace zeqx {
namespace {

constexpr std::string_view kTempSuffix = ".zeqx-tmp";

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>.<pid>-<n>.zeqx-tmp": hidden, recognisable, and unique per save
// even when two threads of one process save the same target.
std::string TempPathFor(const std::string& target) {
  static std::atomic<unsigned> sequence{0};
  const size_t name = target.find_last_of('/') + 1;  // 0 for a bare name
  return target.substr(0, name) + "." + target.substr(name) + "." + std::to_string(::getpid()) + "-" +
         std::to_string(sequence++) + std::string(kTempSuffix);
}

// The pid in a temporary's name of target, or 0 when name is not one.
pid_t TempOwner(std::string_view name, std::string_view base) {
  const std::string prefix = "." + std::string(base) + ".";
  if (name.size() <= prefix.size() + kTempSuffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - kTempSuffix.size(), kTempSuffix.size(), kTempSuffix) != 0)
    return 0;
  const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - kTempSuffix.size());
  const size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == middle.size()) return 0;
  pid_t pid = 0;
  for (size_t i = 0; i < middle.size(); ++i) {
    if (i == dash) continue;
    if (middle[i] < '0' || middle[i] > '9') return 0;
    if (i < dash) pid = pid * 10 + (middle[i] - '0');
  }
  return pid;
}

// A save killed between writing and renaming leaves its temporary behind;
// the next save of the same target removes those whose writer is gone.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string base = BaseName(target);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const pid_t pid = TempOwner(entry->d_name, base);
    if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

// The file a save replaces: path itself, or the file a symbolic link at
// path names. 0, or the errno value that refuses the save.
int ResolveTarget(const std::string& path, std::string& target, struct stat& st, bool& exists) {
  target = path;
  exists = false;
  if (path.empty()) return ENOENT;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(st.st_mode)) {
    std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    if (!real || ::stat(real.get(), &st) != 0) return EINVAL;  // a dangling link is no regular file
    target = real.get();
  }
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  // The read-only attribute holds for administrators too, so no write bit
  // refuses even root; access() adds the files this user may not write.
  if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return EACCES;
  exists = true;
  return 0;
}

// The replacement keeps the old file's owner and group where this user may
// give them (root, or a group the user is in); otherwise it is the user's
// own, which is no reason to refuse the save.
void KeepOwner(int fd, const struct stat& created, const struct stat& old) {
  if (created.st_uid == old.st_uid && created.st_gid == old.st_gid) return;
  // The group alone where the owner cannot be given.
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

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

int SaveFileSafely(const std::string& path, const std::function<bool(const std::string& tempPath)>& write,
                   mode_t newFileMode) {
  std::string target;
  struct stat st;
  bool exists = false;
  if (const int refused = ResolveTarget(path, target, st, exists)) return refused;
  RemoveStaleTemporaries(target);

  // The temporary is the owner's alone until it is complete; the final mode
  // is the existing file's, or newFileMode less the umask (which the kernel
  // applies to the creation mode, so it shows in what fstat reports).
  const std::string temp = TempPathFor(target);
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        exists ? S_IRUSR | S_IWUSR : (newFileMode | S_IRUSR | S_IWUSR) & 07777);
  if (fd < 0) return errno;
  int error = 0;
  struct stat created {};
  if (::fstat(fd, &created) != 0) error = errno;
  const mode_t mode = exists ? st.st_mode & 07777 : created.st_mode & newFileMode & 07777;
  errno = 0;
  if (!error && !write(temp)) error = errno ? errno : EIO;
  // Owner before mode: a change of owner may clear the set-id bits.
  if (!error && exists) KeepOwner(fd, created, st);
  if (!error && ::fchmod(fd, mode) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  // Linux releases the descriptor even when close is interrupted.
  if (::close(fd) != 0 && errno != EINTR && !error) error = errno;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    return error;
  }
  // The rename is durable only once the folder's entries are on disk; some
  // file systems cannot flush a folder, and the file is in place regardless.
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return 0;
}

int WriteFileSafely(const std::string& path, std::string_view bytes, mode_t newFileMode) {
  return SaveFileSafely(
      path,
      [bytes](const std::string& temp) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return false;
        const bool written = WriteAll(fd, bytes.data(), bytes.size());
        const int saved = errno;
        if (::close(fd) != 0 && errno != EINTR && written) return false;
        errno = saved;
        return written;
      },
      newFileMode);
}

}  // namespace zeqx

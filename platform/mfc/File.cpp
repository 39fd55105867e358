// CFile and CStdioFile over POSIX and stdio.
#include "platform/mfc/File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/base/TextCodec.h"
#include "platform/mfc/Exceptions.h"

BOOL CFile::GetStatus(const wchar_t* path, CFileStatus& status) {
  if (path == nullptr || *path == L'\0') return FALSE;
  const std::string native = zeqx::WideToUtf8(path);
  struct stat st;
  // Any failure of stat, not just a missing file, gives FALSE and leaves status unchanged.
  if (::stat(native.c_str(), &st) != 0) return FALSE;
  const bool folder = S_ISDIR(st.st_mode);
  BYTE attribute = folder ? directory : normal;
  // As the safe save rules: no write bit is read-only for root too.
  if ((st.st_mode & 0222) == 0 || ::access(native.c_str(), W_OK) != 0) attribute |= readOnly;
  // A folder reports size 0 instead of the file system's own figure for it.
  status.m_size = folder ? 0 : static_cast<ULONGLONG>(st.st_size);
  status.m_attribute = attribute;
  return TRUE;
}

void CFile::Remove(const wchar_t* path) {
  if (path == nullptr || *path == L'\0') AfxThrowFileException(CFileException::badPath, ENOENT, path);
  if (::unlink(zeqx::WideToUtf8(path).c_str()) != 0) {
    // Saved at once, because later calls may change errno.
    const int error = errno;
    AfxThrowFileException(CFileException::ErrnoToException(error), error, path);
  }
}

CStdioFile::CStdioFile(const wchar_t* path, UINT openFlags)
    : m_text((openFlags & typeBinary) == 0), m_path(path) {
  constexpr UINT kKnown = typeText | typeBinary;
  // With the text and binary flags masked off, exactly modeRead must remain; any other flag is
  // refused before the file is opened.
  if ((openFlags & ~kKnown) != modeRead) AfxThrowFileException(CFileException::genericException, EINVAL, path);
  if (path == nullptr || *path == L'\0') AfxThrowFileException(CFileException::badPath, ENOENT, path);
  // Opened as binary in both modes, since Read does the text translation itself.
  m_file = std::fopen(zeqx::WideToUtf8(path).c_str(), "rb");
  if (m_file == nullptr) ThrowErrno(errno);
}

CStdioFile::~CStdioFile() { Close(); }

void CStdioFile::Close() {
  if (m_file != nullptr) std::fclose(m_file);
  // Clearing the pointer lets the destructor run after an explicit Close without closing twice.
  m_file = nullptr;
}

void CStdioFile::ThrowErrno(int error) const {
  AfxThrowFileException(CFileException::ErrnoToException(error), error, m_path);
}

ULONGLONG CStdioFile::GetLength() const {
  struct stat st;
  if (m_file == nullptr) AfxThrowFileException(CFileException::invalidFile, EBADF, m_path);
  // This is the size in bytes on disk; in text mode Read can deliver fewer.
  if (::fstat(::fileno(m_file), &st) != 0) ThrowErrno(errno);
  return static_cast<ULONGLONG>(st.st_size);
}

UINT CStdioFile::Read(void* buffer, UINT count) {
  if (m_file == nullptr) AfxThrowFileException(CFileException::invalidFile, EBADF, m_path);
  auto* out = static_cast<unsigned char*>(buffer);
  UINT done = 0;
  if (!m_text) {
    done = static_cast<UINT>(std::fread(out, 1, count, m_file));
  } else {
    while (done < count && !m_ended) {
      int c = std::getc(m_file);
      if (c == EOF) break;
      if (c == 0x1A) {
        // Remembered across calls, so later text reads return 0 instead of going on past the mark.
        m_ended = true;
        break;
      }
      if (c == '\r') {
        // CR LF becomes a single LF, so "a\r\nb" fills three bytes. A CR followed by something
        // else is kept, and the byte after it is pushed back to be examined on its own, which
        // matters when it is another CR.
        const int next = std::getc(m_file);
        if (next == '\n') {
          c = '\n';
        } else if (next != EOF) {
          std::ungetc(next, m_file);
        }
      }
      out[done++] = static_cast<unsigned char>(c);
    }
  }
  // Both loops stop short on end of file and on an error alike; ferror tells them apart. A short
  // count without an exception therefore means the end of the data.
  if (std::ferror(m_file)) ThrowErrno(errno != 0 ? errno : EIO);
  return done;
}

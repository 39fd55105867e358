// MFC's file classes, as far as the library uses them: asking for the
// status of a path, deleting a file, and reading a file through CStdioFile.
#pragma once

#include <cstdio>

#include "platform/PlatformApi.h"
#include "platform/mfc/CString.h"
#include "platform/win32/WinTypes.h"

struct CFileStatus {
  ULONGLONG m_size = 0;  // bytes; 0 for a folder
  BYTE m_attribute = 0;  // CFile::Attribute flags
};

class ZEQX_PLATFORM_API CFile {
 public:
  // Open flags. Only reading is offered.
  enum OpenFlags {
    modeRead = 0x0000,
    typeText = 0x4000,    // CR LF reads as LF, and a Ctrl-Z byte ends the data
    typeBinary = 0x8000,  // the bytes as they are
  };

  enum Attribute {
    normal = 0x00,
    readOnly = 0x01,
    hidden = 0x02,
    system = 0x04,
    volume = 0x08,
    directory = 0x10,
    archive = 0x20,
  };

  // TRUE, with status filled in, when something (a file or a folder)
  // exists under path; FALSE and status unchanged otherwise. readOnly is
  // set for what this user may not write and for a mode without any write
  // bit, even for root.
  static BOOL GetStatus(const wchar_t* path, CFileStatus& status);
  // Deletes the file (not a folder). A failure throws a CFileException
  // (new'd, caught by pointer) with the cause, errno and the path.
  static void Remove(const wchar_t* path);
};

// A file opened for reading, in text mode unless typeBinary is given. The
// constructor and Read throw a CFileException (new'd, caught by pointer)
// with the cause, errno and the path; flags asking for writing are refused
// with genericException.
class ZEQX_PLATFORM_API CStdioFile : public CFile {
 public:
  CStdioFile(const wchar_t* path, UINT openFlags);
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;
  ~CStdioFile();

  // The file's size in bytes, as it is now.
  ULONGLONG GetLength() const;
  // Reads up to count bytes (after the text-mode translation); fewer only
  // at the end of the data.
  UINT Read(void* buffer, UINT count);
  void Close();

 private:
  [[noreturn]] void ThrowErrno(int error) const;

  std::FILE* m_file = nullptr;
  bool m_text;
  bool m_ended = false;  // a Ctrl-Z was read in text mode
  CString m_path;
};

// MFC's file class, as far as the library uses it: asking for the status
// of a path and deleting a file.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

struct CFileStatus {
  ULONGLONG m_size = 0;  // bytes; 0 for a folder
  BYTE m_attribute = 0;  // CFile::Attribute flags
};

class ZEQX_PLATFORM_API CFile {
 public:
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

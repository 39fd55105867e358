// The file that a save is about to replace, kept aside in its folder until
// the new file is in place, so that a failed save never loses the old one.
//
//   CSetAsideFile old;
//   if (!old.SetAside(path)) return false;   // it cannot be moved
//   SaveTo(path);                            // throws: the old file comes back
//   old.Commit();                            // the new file is in place
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/WinTypes.h"

namespace QX {

class CSetAsideFile {
 public:
  CSetAsideFile() = default;
  CSetAsideFile(const CSetAsideFile&) = delete;
  CSetAsideFile& operator=(const CSetAsideFile&) = delete;
  // Puts the old file back under its name unless Commit was called.
  ~CSetAsideFile();

  // True when nothing exists under path, or when what exists was moved to
  // a free name beside it. False, with errno set, when it cannot be moved:
  // a folder (EISDIR), a read-only file (EACCES), or a rename that the file
  // system refuses.
  bool SetAside(const wchar_t* path);
  // Removes the old file: the new one is in place.
  void Commit();

 private:
  CString m_path;
  CString m_aside;  // empty while nothing is set aside
};

// For a failure that the writer's result cannot carry (an old file left
// aside, an error it drops): the thread's last error becomes error (a Win32
// code, or the HRESULT of a dropped COM failure) and line goes to stderr.
void ReportExcelFailure(DWORD error, const CString& line);

}  // namespace QX

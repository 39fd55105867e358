// The Windows profile (ini file) functions, with their documented rules:
// sections and keys compared without regard to case, the first of duplicate
// keys wins, blanks around names and values trimmed, one pair of enclosing
// quotes stripped, ';' comment lines, a NULL key deleting a section and a
// NULL value deleting a key, and each function's list and buffer rules.
// Files in UTF-8 (with or without BOM), UTF-16 with BOM, or code page 936
// are read; a write keeps the file's encoding, comments and order, and
// replaces the file atomically. Parsed files are cached by path and
// modification time.
//
// A file longer than kMaxProfileFileBytes (256 MB, far beyond what Windows'
// own profile functions take) is refused: reads answer as for a missing file
// with the last error ERROR_FILE_TOO_LARGE (and one line on stderr for each
// state of the file), and writes fail with it. A read that runs out of
// memory answers as empty with ERROR_NOT_ENOUGH_MEMORY and a line on stderr;
// a write fails with that error.
#pragma once

#include <cstddef>

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

namespace zeqx {
constexpr size_t kMaxProfileFileBytes = size_t{256} << 20;
}  // namespace zeqx

extern "C" {
ZEQX_PLATFORM_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                                 DWORD size, LPCWSTR fileName);
ZEQX_PLATFORM_API DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName);
ZEQX_PLATFORM_API DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
ZEQX_PLATFORM_API UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
ZEQX_PLATFORM_API BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
}

namespace zeqx {

// While a ProfileSnapshot lives, the profile reads of its thread see each
// file as it was when the scope first read it: one check of the file for
// the scope instead of one per call, and one version of the file for a
// reader that takes it apart call by call, even while another process
// replaces it. The thread's own writes still reach the file and are seen by
// its later reads. Scopes nest; the outermost one decides.
class ZEQX_PLATFORM_API ProfileSnapshot {
 public:
  ProfileSnapshot();
  ~ProfileSnapshot();
  ProfileSnapshot(const ProfileSnapshot&) = delete;
  ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;
};

}  // namespace zeqx

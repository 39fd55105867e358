// How the install folder is found from the library's file. Internal to the
// library.
#pragma once

#include "platform/mfc/CString.h"

namespace QX::detail {

// The install folder of a library whose file lies in libraryFolder. When
// that folder ends with the install's own library folder libDir (a
// relative path such as "lib" or "lib/x86_64-linux-gnu"), the folder above
// all of it: /usr/lib/x86_64-linux-gnu gives /usr. Otherwise the folder
// above libraryFolder, as a product's layout has it: /opt/prod/BinR17
// gives /opt/prod. No trailing separator; empty for a folder at the root.
CString InstallFolderOf(const CString& libraryFolder, const wchar_t* libDir);

// The library folder, relative to the prefix, that this build installs into.
extern const wchar_t* const kInstallLibDir;

}  // namespace QX::detail

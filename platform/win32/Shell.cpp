// The special folders over the XDG base directories.
#include "platform/win32/Shell.h"

#include <sys/stat.h>

#include <cwchar>
#include <string>

#include "platform/base/FileSystem.h"
#include "platform/base/TextCodec.h"

namespace {

// The XDG base directories ask for a missing folder to be made private to
// its user (0700); its missing parents get the usual mode.
bool CreatePrivateFolder(const std::string& folder) {
  const std::string parent = zeqx::FolderOf(folder);
  if (!zeqx::IsDirectory(parent) && !zeqx::CreateDirectories(parent)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || zeqx::IsDirectory(folder);
}

}  // namespace

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create) {
  if (path == nullptr) return FALSE;
  path[0] = L'\0';
  if ((csidl & ~CSIDL_FLAG_CREATE) != CSIDL_APPDATA) return FALSE;
  create = create || (csidl & CSIDL_FLAG_CREATE) != 0;

  std::string folder = zeqx::UserConfigFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::wstring wide = zeqx::Utf8ToWide(folder);
  if (folder.empty() || wide.size() >= MAX_PATH) return FALSE;
  if (!zeqx::IsDirectory(folder) && !(create && CreatePrivateFolder(folder))) return FALSE;
  std::wmemcpy(path, wide.c_str(), wide.size() + 1);
  return TRUE;
}

// The folder and file services over the shared file-system helpers.
#include "platform/zevfc/FileServices.h"

#include "platform/base/FileSystem.h"

bool IsFolderExist(const wchar_t* path) { return zeqx::IsDirectory(zeqx::NativePath(path)); }

bool CreateFolder(const wchar_t* path) { return zeqx::CreateDirectories(zeqx::NativePath(path)); }

bool IsFileExist(const wchar_t* path) { return zeqx::IsRegularFile(zeqx::NativePath(path)); }

// The folder and file services over the shared file-system helpers.
#include "platform/zevfc/FileServices.h"

#include <string>

#include "platform/win32/FileSystem.h"
#include "platform/win32/TextCodec.h"

namespace {

std::string Native(const wchar_t* path) { return path ? zeqx::WideToUtf8(path) : std::string(); }

}  // namespace

bool IsFolderExist(const wchar_t* path) { return zeqx::IsDirectory(Native(path)); }

bool CreateFolder(const wchar_t* path) { return zeqx::CreateDirectories(Native(path)); }

bool IsFileExist(const wchar_t* path) { return zeqx::IsRegularFile(Native(path)); }

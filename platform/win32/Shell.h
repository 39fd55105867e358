// The shell's special folders. Only the roaming application-data folder is
// known: $XDG_CONFIG_HOME, or $HOME/.config when that is unset, empty or
// relative.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

#define CSIDL_APPDATA 0x001a
// Asks for the folder to be created when it is missing (or pass create).
#define CSIDL_FLAG_CREATE 0x8000

extern "C" {
// Writes the folder (no trailing separator) into path, which holds MAX_PATH
// characters. FALSE, with path empty, for an unknown folder, a folder whose
// name does not fit, a missing one that was not to be created, or one that
// could not be created. A folder created here is private to its user (0700).
ZEQX_PLATFORM_API BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create);
}

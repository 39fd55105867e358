// The maker's folder and file services: existence tests and folder
// creation over native paths. A trailing separator is allowed everywhere.
#pragma once

#include "platform/PlatformApi.h"

// True when path names an existing folder (following links).
ZEQX_PLATFORM_API bool IsFolderExist(const wchar_t* path);

// Creates the folder and every missing parent. True when the folder exists
// afterwards, also when it existed before.
ZEQX_PLATFORM_API bool CreateFolder(const wchar_t* path);

// True when path names an existing file (not a folder; following links).
ZEQX_PLATFORM_API bool IsFileExist(const wchar_t* path);

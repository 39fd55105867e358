// The library's module start-up: its extension-module record and its entry
// point, which the load and unload entries of QXBaseLibServ.cpp call.
#pragma once

#include "platform/mfc/ExtensionModule.h"
#include "platform/win32/WinTypes.h"

// Holds the library's own module handle once the library is loaded.
extern AFX_EXTENSION_MODULE ZeQxBaseLibDLL;

// 0 only when the registration fails at load; 1 otherwise.
extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

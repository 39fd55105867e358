// Module handles and module file names. A module handle is the address at
// which the loader mapped a program or shared library, as on Windows.
#pragma once

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

// The reasons for which a library's entry point is called.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x1
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x2
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x4

extern "C" {
// Only the form that names the module by an address inside it is known:
// flags must hold GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS and moduleName is
// then that address. Reference counts are never changed.
ZEQX_PLATFORM_API BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);

// The full path of the module's file (the running program's for NULL),
// as the loader found it. Returns its length; when it does not fit, the
// first size - 1 characters and a terminator, and size. 0 for an unknown
// handle.
ZEQX_PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
}

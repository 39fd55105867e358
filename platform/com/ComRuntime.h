// The COM runtime: apartments and the activation of in-process servers
// (their registration is in ComServer.h).
//
// Apartments are counted per thread: the first CoInitialize(Ex) of a thread
// gives S_OK, each further one of the same model S_FALSE, one of the other
// model RPC_E_CHANGED_MODE (and is not counted); every counted call is
// balanced by one CoUninitialize.
//
// Activation reads HKEY_CLASSES_ROOT: ProgID\CLSID names the class,
// CLSID\{...}\InprocServer32 the server library. The library is loaded with
// dlopen on first use and kept loaded for the life of the process; its
// exported DllGetClassObject gives the class factory.
#pragma once

#include "platform/com/ComBase.h"

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

typedef CLSID* LPCLSID;

// The entry point that activation calls in a server library.
typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID clsid, REFIID iid, void** object);

extern "C" {
ZEQX_PLATFORM_API HRESULT CoInitialize(LPVOID reserved);
ZEQX_PLATFORM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
ZEQX_PLATFORM_API void CoUninitialize();

// CO_E_CLASSSTRING when the ProgID is not registered or its CLSID text is
// malformed.
ZEQX_PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// A "{...}" text, else a ProgID.
ZEQX_PLATFORM_API HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);

// Need an initialised apartment on the calling thread (CO_E_NOTINITIALIZED).
// REGDB_E_CLASSNOTREG when the class has no in-process server registered (or
// the context does not ask for one); CO_E_DLLNOTFOUND when its library does
// not load; CO_E_ERRORINDLL when it exports no DllGetClassObject.
ZEQX_PLATFORM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid,
                                           void** object);
ZEQX_PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                           void** object);

// Puts a created object into its running state. In-process objects here
// run from creation on, so this only checks the argument.
ZEQX_PLATFORM_API HRESULT OleRun(IUnknown* object);
}

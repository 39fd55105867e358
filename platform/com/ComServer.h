// The server side of COM: the class factory that serves one class, the
// registration of a class under HKEY_CLASSES_ROOT, and the macro that
// defines the three exports every server library has.
//
//   IUnknown* CreateApplication() { return static_cast<IDispatch*>(new (std::nothrow) Application()); }
//   ZEQX_COM_SERVER(CLSID_Application, L"Excel.Application", L"Excel stand-in", CreateApplication)
//
// Registration writes, under HKEY_LOCAL_MACHINE\SOFTWARE\Classes (or
// HKEY_CURRENT_USER\SOFTWARE\Classes after SetRegistrationScope(User); the
// zeqx-regsvr tool chooses with its --user option):
//
//   <ProgID>                        @ = description
//   <ProgID>\CLSID                  @ = {CLSID}
//   CLSID\{CLSID}                   @ = description
//   CLSID\{CLSID}\ProgID            @ = <ProgID>
//   CLSID\{CLSID}\InprocServer32    @ = /absolute/path/libServer.so, ThreadingModel = Apartment
#pragma once

#include "platform/com/ComBase.h"

#define SELFREG_E_CLASS static_cast<HRESULT>(0x80040201L)

// DllRegisterServer and DllUnregisterServer, as a registration tool calls them.
typedef HRESULT (*LPFNREGISTERSERVER)();

namespace zeqx {

// Creates a new object with one reference, or NULL when it cannot.
typedef IUnknown* (*ObjectCreator)();

// What a server's DllGetClassObject answers for the one class `served`:
// a class factory whose CreateInstance makes objects with create;
// CLASS_E_CLASSNOTAVAILABLE for any other class.
ZEQX_PLATFORM_API HRESULT ServeClassObject(REFCLSID requested, REFIID iid, void** object, REFCLSID served,
                                           ObjectCreator create);

enum class RegistrationScope { Machine, User };

// Where RegisterServerClass and UnregisterServerClass write, for the whole
// process.
ZEQX_PLATFORM_API void SetRegistrationScope(RegistrationScope scope);

// Writes the keys above for the library that holds addressInLibrary (its
// absolute path). SELFREG_E_CLASS when the registry refuses a write.
ZEQX_PLATFORM_API HRESULT RegisterServerClass(REFCLSID clsid, LPCWSTR progId, LPCWSTR description,
                                              const void* addressInLibrary);
// Removes what RegisterServerClass wrote, the ProgID only while it still
// names this class; keys that are already gone are no failure.
ZEQX_PLATFORM_API HRESULT UnregisterServerClass(REFCLSID clsid, LPCWSTR progId);

}  // namespace zeqx

// Defines DllGetClassObject, DllRegisterServer and DllUnregisterServer for
// a server library that serves one class. Use it once, at namespace scope.
#define ZEQX_COM_SERVER(clsid, progId, description, createFunction)                               \
  STDAPI_EXPORT DllGetClassObject(REFCLSID requested, REFIID iid, void** object) {                \
    return ::zeqx::ServeClassObject(requested, iid, object, clsid, createFunction);               \
  }                                                                                               \
  STDAPI_EXPORT DllRegisterServer() {                                                             \
    return ::zeqx::RegisterServerClass(clsid, progId, description,                                \
                                       reinterpret_cast<const void*>(&DllGetClassObject));        \
  }                                                                                               \
  STDAPI_EXPORT DllUnregisterServer() { return ::zeqx::UnregisterServerClass(clsid, progId); }

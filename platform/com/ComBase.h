// The base of the COM layer: HRESULT codes, GUIDs and IUnknown. Interfaces
// name their IID with DECLARE_INTERFACE_ID so that UUIDOF(I) finds it.
#pragma once

#include <cstring>
#include <string>

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

#define S_OK static_cast<HRESULT>(0x00000000L)
#define S_FALSE static_cast<HRESULT>(0x00000001L)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001L)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002L)
#define E_POINTER static_cast<HRESULT>(0x80004003L)
#define E_ABORT static_cast<HRESULT>(0x80004004L)
#define E_FAIL static_cast<HRESULT>(0x80004005L)
#define E_UNEXPECTED static_cast<HRESULT>(0x8000FFFFL)
#define E_ACCESSDENIED static_cast<HRESULT>(0x80070005L)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000EL)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057L)
#define CO_E_NOTINITIALIZED static_cast<HRESULT>(0x800401F0L)
#define CO_E_CLASSSTRING static_cast<HRESULT>(0x800401F3L)
#define CO_E_DLLNOTFOUND static_cast<HRESULT>(0x800401F8L)
#define CO_E_ERRORINDLL static_cast<HRESULT>(0x800401F9L)
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110L)
#define CLASS_E_CLASSNOTAVAILABLE static_cast<HRESULT>(0x80040111L)
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154L)
#define RPC_E_CHANGED_MODE static_cast<HRESULT>(0x80010106L)
#define DISP_E_UNKNOWNINTERFACE static_cast<HRESULT>(0x80020001L)
#define DISP_E_MEMBERNOTFOUND static_cast<HRESULT>(0x80020003L)
#define DISP_E_PARAMNOTFOUND static_cast<HRESULT>(0x80020004L)
#define DISP_E_TYPEMISMATCH static_cast<HRESULT>(0x80020005L)
#define DISP_E_UNKNOWNNAME static_cast<HRESULT>(0x80020006L)
#define DISP_E_NONAMEDARGS static_cast<HRESULT>(0x80020007L)
#define DISP_E_BADVARTYPE static_cast<HRESULT>(0x80020008L)
#define DISP_E_EXCEPTION static_cast<HRESULT>(0x80020009L)
#define DISP_E_OVERFLOW static_cast<HRESULT>(0x8002000AL)
#define DISP_E_BADINDEX static_cast<HRESULT>(0x8002000BL)
#define DISP_E_PARAMNOTOPTIONAL static_cast<HRESULT>(0x8002000FL)
#define DISP_E_BADPARAMCOUNT static_cast<HRESULT>(0x8002000EL)

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT
// What a server library exports for activation and registration.
#define STDAPI_EXPORT extern "C" __attribute__((visibility("default"))) HRESULT

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef LONG SCODE;

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace zeqx {
// The IID of an interface; specialised by DECLARE_INTERFACE_ID.
template <class I>
struct InterfaceId;
}  // namespace zeqx

// Gives interface I the IID {l-w1-w2-b1b2-b3b4b5b6b7b8}. Use at namespace
// scope, outside any namespace.
#define DECLARE_INTERFACE_ID(I, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)   \
  template <>                                                               \
  struct zeqx::InterfaceId<I> {                                             \
    static constexpr GUID value = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
  }
#define UUIDOF(I) (::zeqx::InterfaceId<I>::value)

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;  // objects go away through Release
};
DECLARE_INTERFACE_ID(IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
#define IID_IUnknown UUIDOF(IUnknown)

// GUID texts are "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", written in upper
// case and read in either case.
namespace zeqx {
ZEQX_PLATFORM_API bool ParseGuid(const wchar_t* text, GUID* guid);
ZEQX_PLATFORM_API std::wstring FormatGuid(REFGUID guid);
}  // namespace zeqx

extern "C" {
// Writes the text and its terminator; the count with the terminator (39), or
// 0 when size is too small.
ZEQX_PLATFORM_API int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size);
// E_INVALIDARG for a malformed text.
ZEQX_PLATFORM_API HRESULT IIDFromString(LPCOLESTR text, IID* iid);
}

// Class contexts of activation. Only in-process servers exist here; the other
// bits are accepted and asked for nothing.
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

struct IClassFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};
DECLARE_INTERFACE_ID(IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
#define IID_IClassFactory UUIDOF(IClassFactory)

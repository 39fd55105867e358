// OLE automation: BSTR texts, the VARIANT value, IDispatch and the VARIANT
// conversions. Numbers become text and text numbers in the "C" locale,
// whatever the process locale is.
#pragma once

#include "platform/com/ComBase.h"

typedef OLECHAR* BSTR;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef LONG DISPID;
typedef DWORD LCID;
typedef double DATE;

#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

enum VARENUM {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0fff
};

struct IDispatch;

// The value is one member of the union, chosen by vt. With VT_BYREF the
// member is a pointer to a value the VARIANT does not own.
struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    short iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    char cVal;
    unsigned short uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    BYTE* pbVal;
    short* piVal;
    LONG* plVal;
    LONGLONG* pllVal;
    float* pfltVal;
    double* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    tagVARIANT* pvarVal;
    char* pcVal;
    unsigned short* puiVal;
    ULONG* pulVal;
    ULONGLONG* pullVal;
    INT* pintVal;
    UINT* puintVal;
    void* byref;
  };
};
typedef tagVARIANT VARIANT;
typedef tagVARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;
typedef const VARIANT* LPCVARIANT;

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) (((v)->vt & VT_BYREF) != 0)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_INT(v) ((v)->intVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_ERROR(v) ((v)->scode)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_VARIANTREF(v) ((v)->pvarVal)

// Arguments of a dispatch call. rgvarg holds them in the COM order: the last
// argument first. A property put names its value DISPID_PROPERTYPUT.
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// What a server reports with DISP_E_EXCEPTION. The caller frees the BSTRs.
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

struct ITypeInfo;  // type libraries are not offered here

struct IDispatch : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID lcid,
                                                  DISPID* ids) = 0;
  virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID reserved, LCID lcid, WORD flags, DISPPARAMS* params,
                                           VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) = 0;

 protected:
  ~IDispatch() = default;
};
DECLARE_INTERFACE_ID(IDispatch, 0x00020400, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
#define IID_IDispatch UUIDOF(IDispatch)
typedef IDispatch* LPDISPATCH;
typedef IUnknown* LPUNKNOWN;

// The null IID that Invoke's reserved argument takes.
inline constexpr GUID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Flags of VariantChangeType.
#define VARIANT_NOVALUEPROP 0x01  // do not ask an object for its value property
#define VARIANT_ALPHABOOL 0x02    // VT_BOOL as "True"/"False" instead of "-1"/"0"

extern "C" {
// A BSTR carries its length before the text and a terminator after it; it
// may hold embedded zeros. NULL stands for the empty text everywhere.
ZEQX_PLATFORM_API BSTR SysAllocString(const OLECHAR* text);
// length characters of text, or zeros when text is NULL.
ZEQX_PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
ZEQX_PLATFORM_API BOOL SysReAllocString(BSTR* target, const OLECHAR* text);
ZEQX_PLATFORM_API void SysFreeString(BSTR text);
ZEQX_PLATFORM_API UINT SysStringLen(BSTR text);
ZEQX_PLATFORM_API UINT SysStringByteLen(BSTR text);

ZEQX_PLATFORM_API void VariantInit(VARIANT* v);
// Frees what v owns (a BSTR, an interface reference) and makes it VT_EMPTY.
ZEQX_PLATFORM_API HRESULT VariantClear(VARIANT* v);
// A deep copy: a new BSTR, one more interface reference. A by-reference
// source is copied as the same reference.
ZEQX_PLATFORM_API HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// As VariantCopy, with a by-reference source copied as the value it refers to.
ZEQX_PLATFORM_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source);
// Converts source (dereferenced when by reference) to type vt into dest;
// dest may be source. On failure dest is unchanged and the result is
// DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW, DISP_E_BADVARTYPE or E_NOINTERFACE.
// An object converted to a value gives its value property (DISPID_VALUE)
// unless flags has VARIANT_NOVALUEPROP.
ZEQX_PLATFORM_API HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, WORD flags, VARTYPE vt);
ZEQX_PLATFORM_API HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID lcid, WORD flags,
                                              VARTYPE vt);
}

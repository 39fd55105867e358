// MFC's OLE automation classes: COleVariant, the VARIANT that owns its value,
// and COleDispatchDriver, the holder of one IDispatch through which
// late-bound calls are made with InvokeHelper. Failures are raised as
// COleException* or, when the object described the failure, as
// COleDispatchException* (platform/mfc/Exceptions.h).
#pragma once

#include <cstdarg>

#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"

// Parameter types of InvokeHelper, concatenated into one string:
// static const BYTE params[] = VTS_BSTR VTS_PVARIANT;
// The C++ type each one reads is given beside it.
#define VTS_NONE ""
#define VTS_I2 "\x02"         // short (passed as int)
#define VTS_I4 "\x03"         // long (its low 32 bits)
#define VTS_R4 "\x04"         // float (passed as double)
#define VTS_R8 "\x05"         // double
#define VTS_DATE "\x07"       // DATE
#define VTS_BSTR "\x08"       // const wchar_t*, copied into a BSTR for the call
#define VTS_DISPATCH "\x09"   // IDispatch*
#define VTS_SCODE "\x0A"      // SCODE
#define VTS_BOOL "\x0B"       // BOOL, sent as VARIANT_TRUE or VARIANT_FALSE
#define VTS_VARIANT "\x0C"    // const VARIANT*, sent by value
#define VTS_UNKNOWN "\x0D"    // IUnknown*
#define VTS_I1 "\x10"         // char (passed as int)
#define VTS_UI1 "\x11"        // BYTE (passed as int)
#define VTS_INT "\x16"        // int
#define VTS_I8 "\x14"         // LONGLONG
#define VTS_PI2 "\x42"        // short*
#define VTS_PI4 "\x43"        // LONG*
#define VTS_PR4 "\x44"        // float*
#define VTS_PR8 "\x45"        // double*
#define VTS_PBSTR "\x48"      // BSTR*
#define VTS_PDISPATCH "\x49"  // IDispatch**
#define VTS_PBOOL "\x4B"      // VARIANT_BOOL*
#define VTS_PVARIANT "\x4C"   // VARIANT*, sent by reference (VT_BYREF | VT_VARIANT)
#define VTS_PUI1 "\x51"       // BYTE*

class ZEQX_PLATFORM_API COleVariant : public tagVARIANT {
 public:
  COleVariant() { VariantInit(this); }
  COleVariant(const VARIANT& other);  // NOLINT
  COleVariant(LPCVARIANT other);      // NOLINT
  COleVariant(const COleVariant& other) : COleVariant(static_cast<const VARIANT&>(other)) {}
  COleVariant(LPCTSTR text);          // NOLINT: VT_BSTR; NULL is the empty text
  COleVariant(const CString& text);   // NOLINT
  COleVariant(BYTE value);            // NOLINT
  COleVariant(short value, VARTYPE vt = VT_I2);  // NOLINT: VT_I2, or VT_BOOL (nonzero is VARIANT_TRUE)
  COleVariant(int value, VARTYPE vt = VT_I4);    // NOLINT: VT_I4, VT_ERROR or VT_BOOL
  COleVariant(long value, VARTYPE vt = VT_I4);   // NOLINT: the same; a value beyond 32 bits raises
  COleVariant(LONGLONG value);                   // NOLINT: VT_I8
  COleVariant(float value);                      // NOLINT
  COleVariant(double value, VARTYPE vt = VT_R8);  // NOLINT: VT_R8 or VT_DATE
  // A bool would silently become VT_I4: say COleVariant(short(b), VT_BOOL).
  COleVariant(bool) = delete;
  ~COleVariant() { VariantClear(this); }

  COleVariant& operator=(const VARIANT& other);
  COleVariant& operator=(const COleVariant& other) { return *this = static_cast<const VARIANT&>(other); }

  operator LPVARIANT() noexcept { return this; }         // NOLINT
  operator LPCVARIANT() const noexcept { return this; }  // NOLINT

  void Clear();
  // Converts in place (or source into this); COleException* on failure.
  void ChangeType(VARTYPE vt, LPVARIANT source = nullptr);
  void Attach(VARIANT& other);  // takes over other's value; other becomes empty
  VARIANT Detach() noexcept;
};

class ZEQX_PLATFORM_API COleDispatchDriver {
 public:
  COleDispatchDriver() = default;
  explicit COleDispatchDriver(LPDISPATCH dispatch, BOOL autoRelease = TRUE)
      : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease) {}
  // A copy holds a reference of its own to the same object.
  COleDispatchDriver(const COleDispatchDriver& other);
  COleDispatchDriver& operator=(const COleDispatchDriver& other);
  ~COleDispatchDriver() { ReleaseDispatch(); }

  // Creates an object of the class (activation, OleRun, then IDispatch) and
  // holds it, after letting go of what was held. FALSE on failure, with the
  // SCODE in *error when given.
  BOOL CreateDispatch(REFCLSID clsid, COleException* error = nullptr);
  BOOL CreateDispatch(LPCTSTR progId, COleException* error = nullptr);
  // Holds dispatch (owning the caller's reference when autoRelease is TRUE)
  // after releasing what was held.
  void AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease = TRUE);
  LPDISPATCH DetachDispatch();
  void ReleaseDispatch();
  operator LPDISPATCH() const noexcept { return m_lpDispatch; }  // NOLINT

  // Calls member id with kind flags; paramInfo (VTS_ codes, may be NULL)
  // says how to read the arguments that follow. The result is converted to
  // vtRet and stored in *result, whose type goes with vtRet: VT_I2 short,
  // VT_I4 long, VT_INT int, VT_R4 float, VT_R8 and VT_DATE double, VT_BOOL
  // BOOL, VT_BSTR CString, VT_DISPATCH IDispatch* (with the reference),
  // VT_UNKNOWN IUnknown*, VT_ERROR SCODE, VT_UI1 BYTE, VT_I8 LONGLONG,
  // VT_VARIANT VARIANT (overwritten, so it must hold nothing). A driver that
  // holds no object calls nothing and stores the empty value of the type.
  void InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* result, const BYTE* paramInfo, ...);
  void InvokeHelperV(DISPID id, WORD flags, VARTYPE vtRet, void* result, const BYTE* paramInfo, va_list args);
  // A property put of one value of type vt, a VARTYPE (read as InvokeHelper
  // reads it). vt is taken as a UINT because the argument list starts after
  // it, and va_start needs a type that default promotion leaves unchanged.
  void SetProperty(DISPID id, UINT vt, ...);
  void GetProperty(DISPID id, VARTYPE vt, void* result) const;

  LPDISPATCH m_lpDispatch = nullptr;
  BOOL m_bAutoRelease = TRUE;
};

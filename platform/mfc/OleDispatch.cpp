// COleVariant and COleDispatchDriver's late-bound calls.
#include "platform/mfc/OleDispatch.h"

#include <cstring>
#include <limits>
#include <vector>

// --- COleVariant

namespace {

// Holds one value (COleVariant) or one object reference (COleDispatchDriver) and makes late-bound
// calls, raising failed HRESULTs as exceptions, while CreateDispatch reports its own by returning
// FALSE. A call runs through InvokeHelperV: ReadArgument turns each C argument into a VARIANT as
// its parameter code says, the object is invoked, and the reply is converted to the wanted type
// and moved into the caller's variable by StoreResult. The Arguments struct frees the strings
// allocated for the call, whether it returns or throws. Attaching and releasing depend on
// m_bAutoRelease, which decides whether the held reference is given back.
void CopyOrThrow(VARIANT* dest, const VARIANT* source) {
  const HRESULT hr = VariantCopy(dest, source);
  if (FAILED(hr)) AfxThrowOleException(hr);
}

VARIANT_BOOL AsVariantBool(long long value) { return value != 0 ? VARIANT_TRUE : VARIANT_FALSE; }

// Sets an integer value of type VT_I4, VT_ERROR or VT_BOOL.
void SetInteger(VARIANT* v, long long value, VARTYPE vt) {
  VariantInit(v);
  switch (vt) {
    case VT_BOOL: v->boolVal = AsVariantBool(value); break;
    case VT_I4:
    case VT_ERROR:
      // A long may be wider than the 32-bit LONG, so 2147483648 raises DISP_E_OVERFLOW instead of
      // wrapping to a negative number. VT_BOOL needs no check, as it only tells zero from nonzero.
      if (value < std::numeric_limits<LONG>::min() || value > std::numeric_limits<LONG>::max()) {
        AfxThrowOleException(DISP_E_OVERFLOW);
      }
      v->lVal = static_cast<LONG>(value);
      break;
    default: AfxThrowOleException(E_INVALIDARG);
  }
  v->vt = vt;
}

BSTR AllocOrThrow(const wchar_t* text, UINT length) {
  BSTR result = SysAllocStringLen(text, length);
  if (result == nullptr) AfxThrowOleException(E_OUTOFMEMORY);
  return result;
}

}  // namespace

COleVariant::COleVariant(const VARIANT& other) {
  VariantInit(this);
  CopyOrThrow(this, &other);
}

COleVariant::COleVariant(LPCVARIANT other) {
  VariantInit(this);
  if (other == nullptr) AfxThrowOleException(E_POINTER);
  CopyOrThrow(this, other);
}

COleVariant::COleVariant(LPCTSTR text) {
  VariantInit(this);
  bstrVal = AllocOrThrow(text != nullptr ? text : L"", text != nullptr ? static_cast<UINT>(std::wcslen(text)) : 0);
  vt = VT_BSTR;
}

COleVariant::COleVariant(const CString& text) {
  VariantInit(this);
  // The length comes from the CString, so zero characters inside the text are kept; the LPCTSTR
  // constructor stops at the first one.
  bstrVal = AllocOrThrow(text.GetString(), static_cast<UINT>(text.GetLength()));
  vt = VT_BSTR;
}

COleVariant::COleVariant(BYTE value) {
  VariantInit(this);
  vt = VT_UI1;
  bVal = value;
}

COleVariant::COleVariant(short value, VARTYPE type) {
  VariantInit(this);
  if (type != VT_I2 && type != VT_BOOL) AfxThrowOleException(E_INVALIDARG);
  vt = type;
  // iVal and boolVal share the same storage, so one assignment serves both types: 5 is stored as 5
  // for VT_I2 and as VARIANT_TRUE (-1) for VT_BOOL.
  iVal = type == VT_BOOL ? AsVariantBool(value) : value;
}

COleVariant::COleVariant(int value, VARTYPE type) { SetInteger(this, value, type); }

COleVariant::COleVariant(long value, VARTYPE type) { SetInteger(this, value, type); }

COleVariant::COleVariant(LONGLONG value) {
  VariantInit(this);
  vt = VT_I8;
  llVal = value;
}

COleVariant::COleVariant(float value) {
  VariantInit(this);
  vt = VT_R4;
  fltVal = value;
}

COleVariant::COleVariant(double value, VARTYPE type) {
  VariantInit(this);
  if (type != VT_R8 && type != VT_DATE) AfxThrowOleException(E_INVALIDARG);
  vt = type;
  dblVal = value;
}

COleVariant& COleVariant::operator=(const VARIANT& other) {
  // VariantCopy frees the value held before, so no Clear is needed first.
  CopyOrThrow(this, &other);
  return *this;
}

void COleVariant::Clear() { VariantClear(this); }

void COleVariant::ChangeType(VARTYPE type, LPVARIANT source) {
  const HRESULT hr = VariantChangeType(this, source != nullptr ? source : this, 0, type);
  if (FAILED(hr)) AfxThrowOleException(hr);
}

void COleVariant::Attach(VARIANT& other) {
  VariantClear(this);
  // Only the bits are copied, so a BSTR or interface pointer changes owner without a new
  // allocation or AddRef. Marking other VT_EMPTY keeps it from being freed twice.
  static_cast<VARIANT&>(*this) = other;
  other.vt = VT_EMPTY;
}

VARIANT COleVariant::Detach() noexcept {
  VARIANT held = *this;
  // With vt at VT_EMPTY the destructor frees nothing; the caller now has to clear the returned
  // VARIANT.
  vt = VT_EMPTY;
  return held;
}

// --- COleDispatchDriver

COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other) : m_lpDispatch(other.m_lpDispatch) {
  // m_bAutoRelease stays at its default TRUE even if other does not own its reference, because
  // this AddRef must be matched by a Release.
  if (m_lpDispatch != nullptr) m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other) {
  if (this != &other) {
    // The new reference is taken before AttachDispatch releases the old one, which might be the
    // last one keeping the same object alive.
    if (other.m_lpDispatch != nullptr) other.m_lpDispatch->AddRef();
    AttachDispatch(other.m_lpDispatch, TRUE);
  }
  return *this;
}

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid, COleException* error) {
  // The old object goes first, so after a failure the driver is empty rather than still holding
  // it.
  ReleaseDispatch();
  IUnknown* unknown = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
  if (SUCCEEDED(hr)) {
    hr = OleRun(unknown);
    void* dispatch = nullptr;
    if (SUCCEEDED(hr)) hr = unknown->QueryInterface(IID_IDispatch, &dispatch);
    // The pointer from QueryInterface carries a reference of its own, which AttachDispatch takes
    // over, so the IUnknown one is dropped on success and failure alike.
    unknown->Release();
    if (SUCCEEDED(hr)) {
      AttachDispatch(static_cast<LPDISPATCH>(dispatch), TRUE);
      return TRUE;
    }
  }
  if (error != nullptr) error->m_sc = hr;
  return FALSE;
}

BOOL COleDispatchDriver::CreateDispatch(LPCTSTR progId, COleException* error) {
  CLSID clsid;
  const HRESULT hr = CLSIDFromProgID(progId, &clsid);
  if (FAILED(hr)) {
    // Matches the CLSID overload, which also leaves the driver empty when it fails.
    ReleaseDispatch();
    if (error != nullptr) error->m_sc = hr;
    return FALSE;
  }
  return CreateDispatch(clsid, error);
}

void COleDispatchDriver::AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease) {
  // Must run before m_bAutoRelease changes, since ReleaseDispatch reads the flag that belongs to
  // the old pointer. No AddRef is made for the new one.
  ReleaseDispatch();
  m_lpDispatch = dispatch;
  m_bAutoRelease = autoRelease;
}

LPDISPATCH COleDispatchDriver::DetachDispatch() {
  LPDISPATCH held = m_lpDispatch;
  m_lpDispatch = nullptr;
  return held;
}

void COleDispatchDriver::ReleaseDispatch() {
  LPDISPATCH held = m_lpDispatch;
  // Cleared before Release, so code that reaches this driver again while the object is being
  // destroyed finds it empty and cannot release twice.
  m_lpDispatch = nullptr;
  if (held != nullptr && m_bAutoRelease) held->Release();
}

namespace {

// Reads one argument of VTS_ code `code` into arg; true when arg holds a
// BSTR made for the call, which the call then frees.
bool ReadArgument(BYTE code, va_list& args, VARIANT& arg) {
  VariantInit(&arg);
  // Bit 0x40 marks a by-reference code: 0x4C becomes VT_BYREF | 0x0C, that is VT_BYREF |
  // VT_VARIANT. Other codes are the VARTYPE itself.
  const VARTYPE vt = (code & 0x40) != 0 ? static_cast<VARTYPE>(VT_BYREF | (code & ~0x40)) : code;
  if ((vt & VT_BYREF) != 0) {
    arg.vt = vt;
    // The caller's own pointer is passed on, so the called object writes straight into the
    // caller's variable.
    arg.byref = va_arg(args, void*);
    return false;
  }
  switch (vt) {
    // Variadic arguments arrive promoted, short, char and BYTE as int and float as double, so they
    // are read in that type and then narrowed.
    case VT_I2: arg.iVal = static_cast<short>(va_arg(args, int)); break;
    case VT_I4: arg.lVal = static_cast<LONG>(va_arg(args, long)); break;
    case VT_INT: arg.intVal = va_arg(args, int); break;
    case VT_I1: arg.cVal = static_cast<char>(va_arg(args, int)); break;
    case VT_UI1: arg.bVal = static_cast<BYTE>(va_arg(args, int)); break;
    case VT_I8: arg.llVal = va_arg(args, LONGLONG); break;
    case VT_R4: arg.fltVal = static_cast<float>(va_arg(args, double)); break;
    case VT_R8:
    case VT_DATE: arg.dblVal = va_arg(args, double); break;
    case VT_ERROR: arg.scode = va_arg(args, SCODE); break;
    case VT_BOOL: arg.boolVal = va_arg(args, BOOL) != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_BSTR: {
      const wchar_t* text = va_arg(args, const wchar_t*);
      arg.bstrVal = text != nullptr ? AllocOrThrow(text, static_cast<UINT>(std::wcslen(text))) : nullptr;
      break;
    }
    case VT_DISPATCH: arg.pdispVal = va_arg(args, IDispatch*); break;
    case VT_UNKNOWN: arg.punkVal = va_arg(args, IUnknown*); break;
    case VT_VARIANT: {
      const VARIANT* value = va_arg(args, const VARIANT*);
      if (value == nullptr) AfxThrowOleException(E_POINTER);
      arg = *value;  // by value, still owned by the caller
      // Returns before vt is set below, which would replace the type the caller's VARIANT carries.
      return false;
    }
    default: AfxThrowOleException(DISP_E_BADVARTYPE);
  }
  arg.vt = vt;
  return vt == VT_BSTR;
}

// Stores value, already of type vtRet, into the caller's variable; the
// value is handed over (a BSTR is freed after its copy into the CString).
void StoreResult(VARIANT& value, VARTYPE vtRet, void* result) {
  switch (vtRet) {
    case VT_I2: *static_cast<short*>(result) = value.iVal; break;
    case VT_I4: *static_cast<long*>(result) = value.lVal; break;
    case VT_INT: *static_cast<int*>(result) = value.intVal; break;
    case VT_UI1: *static_cast<BYTE*>(result) = value.bVal; break;
    case VT_I8: *static_cast<LONGLONG*>(result) = value.llVal; break;
    case VT_R4: *static_cast<float*>(result) = value.fltVal; break;
    case VT_R8:
    case VT_DATE: *static_cast<double*>(result) = value.dblVal; break;
    case VT_ERROR: *static_cast<SCODE*>(result) = value.scode; break;
    case VT_BOOL: *static_cast<BOOL*>(result) = value.boolVal != 0; break;
    case VT_BSTR:
      *static_cast<CString*>(result) = CString(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)));
      // The CString has its own copy by now, so the BSTR can go. Interface pointers are not
      // released here: their reference passes to the caller.
      SysFreeString(value.bstrVal);
      break;
    case VT_DISPATCH: *static_cast<IDispatch**>(result) = value.pdispVal; break;
    case VT_UNKNOWN: *static_cast<IUnknown**>(result) = value.punkVal; break;
    case VT_VARIANT: *static_cast<VARIANT*>(result) = value; break;
    // No variable type is known for vtRet, so the value is freed before the throw, as nobody else
    // would do it.
    default: VariantClear(&value); AfxThrowOleException(DISP_E_BADVARTYPE);
  }
  value.vt = VT_EMPTY;
}

[[noreturn]] void ThrowFailure(HRESULT hr, EXCEPINFO& info) {
  // Only DISP_E_EXCEPTION says that the object described its failure in info.
  if (hr != DISP_E_EXCEPTION) AfxThrowOleException(hr);
  auto* exception = new COleDispatchException(nullptr, info.dwHelpContext, info.wCode);
  exception->m_strDescription = CString(info.bstrDescription, static_cast<int>(SysStringLen(info.bstrDescription)));
  exception->m_strSource = CString(info.bstrSource, static_cast<int>(SysStringLen(info.bstrSource)));
  exception->m_strHelpFile = CString(info.bstrHelpFile, static_cast<int>(SysStringLen(info.bstrHelpFile)));
  // An object may fill in wCode and leave scode 0; DISP_E_EXCEPTION then stands in, so the error
  // does not read as success.
  exception->m_scError = info.scode != 0 ? info.scode : DISP_E_EXCEPTION;
  zeqx::ClearExcepInfo(info);
  throw exception;
}

// The arguments of one call, in COM order; frees the BSTRs made for it.
struct Arguments {
  explicit Arguments(size_t count) : values(count), owned(count, false) {}
  ~Arguments() {
    for (size_t k = 0; k < values.size(); ++k) {
      // Only strings made by ReadArgument are freed; other values, such as a VARIANT passed by
      // value, still belong to the caller.
      if (owned[k]) SysFreeString(values[k].bstrVal);
    }
  }
  std::vector<VARIANT> values;
  std::vector<bool> owned;
};

}  // namespace

void COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* result, const BYTE* paramInfo,
                                      ...) {
  va_list args;
  va_start(args, paramInfo);
  try {
    InvokeHelperV(id, flags, vtRet, result, paramInfo, args);
  } catch (...) {
    // va_end must run in the function that called va_start, so the exception is caught just for
    // this and passed on.
    va_end(args);
    throw;
  }
  va_end(args);
}

void COleDispatchDriver::InvokeHelperV(DISPID id, WORD flags, VARTYPE vtRet, void* result, const BYTE* paramInfo,
                                       va_list args) {
  if (m_lpDispatch == nullptr) {
    // Nothing to call: the result is the empty value of its type.
    if (vtRet != VT_EMPTY && result != nullptr) {
      VARIANT empty;
      VariantInit(&empty);
      // VT_VARIANT is valid in a VARIANT only together with VT_BYREF, so the empty result for it
      // is VT_EMPTY.
      empty.vt = vtRet == VT_VARIANT ? static_cast<VARTYPE>(VT_EMPTY) : vtRet;
      StoreResult(empty, vtRet, result);
    }
    return;
  }
  // No VTS_ code is zero, so the string's length is the number of arguments.
  const size_t count = paramInfo != nullptr ? std::strlen(reinterpret_cast<const char*>(paramInfo)) : 0;
  Arguments arguments(count);
  va_list copy;
  // A va_list parameter can be a decayed array, which would not bind to ReadArgument's va_list&; a
  // local copy does.
  va_copy(copy, args);
  try {
    for (size_t k = 0; k < count; ++k) {
      // COM wants the last argument first: with three arguments, k = 0 goes to slot 2 and k = 2 to
      // slot 0.
      const size_t slot = count - 1 - k;
      arguments.owned[slot] = ReadArgument(paramInfo[k], copy, arguments.values[slot]);
    }
  } catch (...) {
    va_end(copy);
    throw;
  }
  va_end(copy);

  VARIANT value;
  VariantInit(&value);
  EXCEPINFO info = {};
  HRESULT hr = zeqx::InvokeInComOrder(m_lpDispatch, id, flags, arguments.values.data(), static_cast<UINT>(count),
                                      vtRet != VT_EMPTY ? &value : nullptr, &info);
  if (FAILED(hr)) {
    VariantClear(&value);
    ThrowFailure(hr, info);
  }
  if (vtRet == VT_EMPTY) return;
  if (vtRet != VT_VARIANT) {
    // The object may answer in another type: a VT_I4 of 7 becomes the text "7" when VT_BSTR is
    // wanted. VT_VARIANT callers get the reply unconverted.
    hr = VariantChangeType(&value, &value, 0, vtRet);
    if (FAILED(hr)) {
      VariantClear(&value);
      AfxThrowOleException(hr);
    }
  }
  if (result != nullptr) {
    StoreResult(value, vtRet, result);
  } else {
    // value is a plain VARIANT without a destructor, so an unwanted result has to be freed by
    // hand.
    VariantClear(&value);
  }
}

void COleDispatchDriver::SetProperty(DISPID id, UINT vt, ...) {
  va_list args;
  va_start(args, vt);
  // The VTS_ code: by-reference types carry 0x40 instead of VT_BYREF.
  const BYTE code = static_cast<BYTE>((vt & VT_BYREF) != 0 ? 0x40 | (vt & 0x3f) : vt);
  // The zero ends the list for strlen in InvokeHelperV. VT_BYREF | VT_I4, 0x4003, gives 0x40 |
  // 0x03 = 0x43, the same code as VTS_PI4.
  const BYTE paramInfo[2] = {code, 0};
  try {
    InvokeHelperV(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, paramInfo, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
}

void COleDispatchDriver::GetProperty(DISPID id, VARTYPE vt, void* result) const {
  // The cast is needed because InvokeHelper is not const, though it leaves the driver's members
  // unchanged. The null paramInfo means no arguments.
  const_cast<COleDispatchDriver*>(this)->InvokeHelper(id, DISPATCH_PROPERTYGET, vt, result, nullptr);
}

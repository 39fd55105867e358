// The COM support library: the error that failed calls raise (_com_error,
// thrown by value), the text and value wrappers (_bstr_t, _variant_t), the
// interface holder (_com_ptr_t) and the helpers that call a member of an
// object by DISPID.
//
// On this platform `long` is 64 bits, so the integer types choose the
// VARIANT type by their C++ type: short gives VT_I2, int (and LONG, which is
// int here) VT_INT, long VT_I4 (a value beyond 32 bits raises
// DISP_E_OVERFLOW), long long VT_I8. An integer made VT_BOOL keeps its low
// 16 bits as given (1 stays 1, 65536 becomes 0); bool gives VARIANT_TRUE.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"

class _variant_t;

// Raises _com_error(hr).
[[noreturn]] ZEQX_PLATFORM_API void _com_issue_error(HRESULT hr);

// Owns one BSTR; copies copy the text. A default _bstr_t holds NULL, which
// reads as the empty text.
class ZEQX_PLATFORM_API _bstr_t {
 public:
  _bstr_t() noexcept = default;
  _bstr_t(const _bstr_t& other);
  _bstr_t(_bstr_t&& other) noexcept : m_str(other.Detach()) {}
  _bstr_t(const wchar_t* text);  // NOLINT: implicit as in the support library
  _bstr_t(const char* utf8);     // NOLINT
  _bstr_t(const _variant_t& value);  // NOLINT: the value converted to VT_BSTR
  // Takes ownership of text, or copies it when copy is true.
  _bstr_t(BSTR text, bool copy);
  ~_bstr_t() { SysFreeString(m_str); }

  _bstr_t& operator=(const _bstr_t& other);
  _bstr_t& operator=(_bstr_t&& other) noexcept;
  _bstr_t& operator=(const wchar_t* text);
  _bstr_t& operator=(const _variant_t& value);

  operator const wchar_t*() const noexcept { return m_str; }  // NOLINT
  operator wchar_t*() const noexcept { return m_str; }        // NOLINT
  BSTR GetBSTR() const noexcept { return m_str; }
  // Frees the text and gives its address to a callee that fills it.
  BSTR* GetAddress();
  void Attach(BSTR text);
  BSTR Detach() noexcept;
  // A new BSTR for the caller (copy) or the one held (no copy).
  BSTR copy(bool copy = true) const;
  unsigned int length() const noexcept { return SysStringLen(m_str); }
  bool operator!() const noexcept { return m_str == nullptr; }

  _bstr_t& operator+=(const _bstr_t& other);
  friend ZEQX_PLATFORM_API _bstr_t operator+(const _bstr_t& a, const _bstr_t& b);

  // Whole texts compared code point by code point; NULL equals "".
  int Compare(const wchar_t* text) const;
  bool operator==(const _bstr_t& other) const { return Compare(other.m_str) == 0; }
  bool operator==(const wchar_t* text) const { return Compare(text) == 0; }
  bool operator!=(const _bstr_t& other) const { return Compare(other.m_str) != 0; }
  bool operator!=(const wchar_t* text) const { return Compare(text) != 0; }
  bool operator<(const _bstr_t& other) const { return Compare(other.m_str) < 0; }

 private:
  BSTR m_str = nullptr;
};

// What a failed call reports: the HRESULT and, when the object described the
// failure, its description and source.
class ZEQX_PLATFORM_API _com_error {
 public:
  explicit _com_error(HRESULT hr, const wchar_t* description = nullptr, const wchar_t* source = nullptr);

  HRESULT Error() const noexcept { return m_hr; }
  // The dispatch error number of an HRESULT built from one, else 0.
  WORD WCode() const noexcept { return HRESULTToWCode(m_hr); }
  _bstr_t Description() const { return m_description.empty() ? _bstr_t() : _bstr_t(m_description.c_str()); }
  _bstr_t Source() const { return m_source.empty() ? _bstr_t() : _bstr_t(m_source.c_str()); }
  // The system's text for the HRESULT ("Unknown error 0x80004005" when it
  // has none); valid while the error lives.
  const wchar_t* ErrorMessage() const;

  static HRESULT WCodeToHRESULT(WORD code) noexcept { return static_cast<HRESULT>(0x80040200u + code); }
  static WORD HRESULTToWCode(HRESULT hr) noexcept {
    const auto u = static_cast<DWORD>(hr);
    return u >= 0x80040200u && u <= 0x8004FFFFu ? static_cast<WORD>(u - 0x80040200u) : 0;
  }

 private:
  HRESULT m_hr;
  std::wstring m_description;
  std::wstring m_source;
  mutable std::wstring m_message;
};

// A VARIANT that owns its value. Reading it as another type converts with
// VariantChangeType and raises _com_error with that call's HRESULT.
class ZEQX_PLATFORM_API _variant_t : public tagVARIANT {
 public:
  _variant_t() noexcept { VariantInit(this); }
  _variant_t(const VARIANT& other);  // NOLINT
  _variant_t(const VARIANT* other);  // NOLINT
  _variant_t(const _variant_t& other);
  _variant_t(_variant_t&& other) noexcept : tagVARIANT(other) { VariantInit(&other); }
  // Takes over other's value (copy false) or copies it.
  _variant_t(VARIANT& other, bool copy);
  _variant_t(short value, VARTYPE vt = VT_I2);  // NOLINT: VT_I2 or VT_BOOL
  _variant_t(int value, VARTYPE vt = VT_INT);   // NOLINT: VT_INT, VT_I4, VT_ERROR or VT_BOOL
  _variant_t(long value, VARTYPE vt = VT_I4);   // NOLINT: VT_I4, VT_ERROR or VT_BOOL
  _variant_t(long long value) noexcept;        // NOLINT: VT_I8
  _variant_t(unsigned char value) noexcept;    // NOLINT: VT_UI1
  _variant_t(unsigned short value) noexcept;   // NOLINT: VT_UI2
  _variant_t(unsigned int value) noexcept;     // NOLINT: VT_UINT
  _variant_t(unsigned long long value) noexcept;  // NOLINT: VT_UI8
  _variant_t(float value) noexcept;            // NOLINT
  _variant_t(double value, VARTYPE vt = VT_R8);  // NOLINT: VT_R8 or VT_DATE
  _variant_t(bool value) noexcept;             // NOLINT: VARIANT_TRUE is -1
  _variant_t(const wchar_t* text);             // NOLINT: NULL gives a NULL BSTR
  _variant_t(const _bstr_t& text);             // NOLINT
  // An object, with a reference of its own unless addRef is false (which
  // takes over the caller's).
  _variant_t(IDispatch* object, bool addRef = true) noexcept;  // NOLINT
  _variant_t(IUnknown* object, bool addRef = true) noexcept;   // NOLINT
  ~_variant_t() {
    if (vt != VT_EMPTY) VariantClear(this);  // values handed over leave nothing to clear
  }

  _variant_t& operator=(const VARIANT& other);
  _variant_t& operator=(const _variant_t& other) { return *this = static_cast<const VARIANT&>(other); }
  _variant_t& operator=(_variant_t&& other) noexcept;
  template <class T, class = std::enable_if_t<std::is_constructible_v<_variant_t, T> &&
                                              !std::is_base_of_v<VARIANT, std::decay_t<T>>>>
  _variant_t& operator=(const T& value) {
    return *this = _variant_t(value);
  }

  operator short() const;          // NOLINT
  operator int() const;            // NOLINT
  operator long() const;           // NOLINT
  operator long long() const;      // NOLINT
  operator unsigned char() const;  // NOLINT
  operator float() const;          // NOLINT
  operator double() const;         // NOLINT
  operator bool() const;           // NOLINT
  operator _bstr_t() const;        // NOLINT
  // A new reference for the caller, NULL for an empty value.
  operator IDispatch*() const;  // NOLINT
  operator IUnknown*() const;   // NOLINT

  void Clear();
  // Converts this value (or source into this) in place.
  void ChangeType(VARTYPE vt, const _variant_t* source = nullptr);
  void Attach(VARIANT& other);  // takes over other's value; other becomes empty
  // Hands over the value; this becomes empty. Inline: every dispatch call
  // hands its arguments and result over this way.
  VARIANT Detach() noexcept {
    VARIANT held = *this;
    vt = VT_EMPTY;
    return held;
  }
  VARIANT& GetVARIANT() noexcept { return *this; }
  // Clears the value and gives its address to a callee that fills it.
  VARIANT* GetAddress();

 private:
  // This value as type vt, raising _com_error when it does not convert.
  _variant_t As(VARTYPE vt) const;
};

// The missing-argument value: VT_ERROR holding DISP_E_PARAMNOTFOUND.
extern ZEQX_PLATFORM_API const _variant_t vtMissing;

// Holds one reference to an interface I (one that names its IID with
// DECLARE_INTERFACE_ID). Assigning an I* adds a reference to it and releases
// the old one; assigning another kind of object asks it for I and leaves the
// holder empty, without error, when it has none. A call through an empty
// holder (operator->) raises E_POINTER.
template <class I>
class _com_ptr_t {
 public:
  typedef I Interface;
  static const IID& GetIID() { return UUIDOF(I); }

  _com_ptr_t() noexcept = default;
  _com_ptr_t(I* object) noexcept : m_p(object) { AddRefHeld(); }  // NOLINT
  _com_ptr_t(I* object, bool addRef) noexcept : m_p(object) {
    if (addRef) AddRefHeld();
  }
  _com_ptr_t(const _com_ptr_t& other) noexcept : m_p(other.m_p) { AddRefHeld(); }
  _com_ptr_t(_com_ptr_t&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  template <class Q, class = std::enable_if_t<!std::is_same_v<Q, I>>>
  _com_ptr_t(const _com_ptr_t<Q>& other) {  // NOLINT
    QueryFrom(other.GetInterfacePtr());
  }
  template <class Q, class = std::enable_if_t<!std::is_same_v<Q, I> && std::is_base_of_v<IUnknown, Q>>>
  _com_ptr_t(Q* object) {  // NOLINT
    QueryFrom(object);
  }
  // The object in a VT_DISPATCH or VT_UNKNOWN value (by reference or not);
  // a value that is no object raises DISP_E_TYPEMISMATCH.
  _com_ptr_t(const _variant_t& value) { QueryFromVariant(value); }  // NOLINT
  // Creates an object of the class; raises _com_error when that fails.
  explicit _com_ptr_t(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    const HRESULT hr = CreateInstance(clsid, outer, context);
    if (FAILED(hr)) _com_issue_error(hr);
  }
  ~_com_ptr_t() { Release(); }

  _com_ptr_t& operator=(I* object) noexcept {
    if (object != nullptr) object->AddRef();  // before releasing: object may be the one held
    Release();
    m_p = object;
    return *this;
  }
  _com_ptr_t& operator=(const _com_ptr_t& other) noexcept { return *this = other.m_p; }
  _com_ptr_t& operator=(_com_ptr_t&& other) noexcept {
    if (this != std::addressof(other)) {  // operator& is the out-parameter form
      Release();
      m_p = other.m_p;
      other.m_p = nullptr;
    }
    return *this;
  }
  template <class Q, class = std::enable_if_t<!std::is_same_v<Q, I>>>
  _com_ptr_t& operator=(const _com_ptr_t<Q>& other) {
    return *this = _com_ptr_t(other);
  }
  template <class Q, class = std::enable_if_t<!std::is_same_v<Q, I> && std::is_base_of_v<IUnknown, Q>>>
  _com_ptr_t& operator=(Q* object) {
    return *this = _com_ptr_t(object);
  }
  _com_ptr_t& operator=(const _variant_t& value) { return *this = _com_ptr_t(value); }

  // Releases the held reference (nothing for an empty holder) and empties it.
  void Release() noexcept {
    if (m_p != nullptr) {
      I* held = m_p;
      m_p = nullptr;
      held->Release();
    }
  }
  void AddRef() {
    if (m_p == nullptr) _com_issue_error(E_POINTER);
    m_p->AddRef();
  }
  // Takes over a reference (or adds one when addRef is true).
  void Attach(I* object, bool addRef = false) noexcept {
    if (addRef && object != nullptr) object->AddRef();  // before releasing: object may be the one held
    Release();
    m_p = object;
  }
  I* Detach() noexcept {
    I* held = m_p;
    m_p = nullptr;
    return held;
  }

  I* GetInterfacePtr() const noexcept { return m_p; }
  operator I*() const noexcept { return m_p; }  // NOLINT
  I* operator->() const {
    if (m_p == nullptr) _com_issue_error(E_POINTER);
    return m_p;
  }
  I& operator*() const { return *operator->(); }
  // Releases the held reference and gives the slot to a callee that fills it.
  I** operator&() noexcept {  // NOLINT: the support library's out-parameter form
    Release();
    return &m_p;
  }
  explicit operator bool() const noexcept { return m_p != nullptr; }
  bool operator!() const noexcept { return m_p == nullptr; }

  HRESULT QueryInterface(REFIID iid, void** object) const {
    if (m_p == nullptr) return E_POINTER;
    return m_p->QueryInterface(iid, object);
  }

  // Replaces what is held by a new object of the class, asked for I.
  HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    Release();
    void* object = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, outer, context, GetIID(), &object);
    if (SUCCEEDED(hr)) m_p = static_cast<I*>(object);
    return hr;
  }
  // The class named by a "{...}" text or a ProgID.
  HRESULT CreateInstance(LPCWSTR clsidOrProgId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    CLSID clsid;
    const HRESULT hr = CLSIDFromString(clsidOrProgId, &clsid);
    if (FAILED(hr)) {
      Release();
      return hr;
    }
    return CreateInstance(clsid, outer, context);
  }

 private:
  void AddRefHeld() noexcept {
    if (m_p != nullptr) m_p->AddRef();
  }
  // The support library's rule: an object without I leaves the holder empty;
  // other failures are raised.
  void QueryFrom(IUnknown* object) {
    if (object == nullptr) return;
    void* result = nullptr;
    const HRESULT hr = object->QueryInterface(GetIID(), &result);
    if (SUCCEEDED(hr)) {
      m_p = static_cast<I*>(result);
    } else if (hr != E_NOINTERFACE) {
      _com_issue_error(hr);
    }
  }
  void QueryFromVariant(const _variant_t& value) {
    const VARTYPE vt = value.vt;
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
      QueryFrom(value.punkVal);
    } else if ((vt == (VT_BYREF | VT_DISPATCH) || vt == (VT_BYREF | VT_UNKNOWN)) && value.ppunkVal != nullptr) {
      QueryFrom(*value.ppunkVal);
    } else if (vt == (VT_BYREF | VT_VARIANT) && value.pvarVal != nullptr) {
      QueryFromVariant(_variant_t(*value.pvarVal));
    } else if (vt != VT_EMPTY) {
      _com_issue_error(DISP_E_TYPEMISMATCH);
    }
  }

  I* m_p = nullptr;
};

// IPtr for interface I, as the support library names its holders.
#define _COM_SMARTPTR_TYPEDEF(I) typedef _com_ptr_t<I> I##Ptr

_COM_SMARTPTR_TYPEDEF(IUnknown);
_COM_SMARTPTR_TYPEDEF(IDispatch);

namespace zeqx {

// One argument of a dispatch call, as the VARIANT the callee reads. Numbers
// and objects are held by value without any allocation; a VARIANT (or
// _variant_t) is passed as it is, uncopied; a VARIANT* goes by reference
// (VT_BYREF | VT_VARIANT); a wide text becomes a BSTR owned here.
class ZEQX_PLATFORM_API DispatchArg {
 public:
  DispatchArg(const VARIANT& value) noexcept : m_value(value) {}  // NOLINT
  DispatchArg(VARIANT* value) noexcept;                             // NOLINT
  DispatchArg(const wchar_t* text);                                 // NOLINT
  DispatchArg(const _bstr_t& text) noexcept;                        // NOLINT
  DispatchArg(IDispatch* object) noexcept;                          // NOLINT
  template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
  DispatchArg(T number) : m_value(_variant_t(number).Detach()) {}  // NOLINT
  DispatchArg(const DispatchArg&) = delete;
  DispatchArg& operator=(const DispatchArg&) = delete;
  ~DispatchArg() {
    if (m_value.vt == VT_BSTR && m_ownsText) SysFreeString(m_value.bstrVal);
  }

  const VARIANT& value() const noexcept { return m_value; }

 private:
  VARIANT m_value;
  bool m_ownsText = false;
};

// Calls member id of object with kind (DISPATCH_METHOD, _PROPERTYGET or
// _PROPERTYPUT, the value of a put last) and the arguments in their natural
// order; the result goes to *result when given. Raises _com_error: E_POINTER
// for a NULL object, the HRESULT of a failed call, and for DISP_E_EXCEPTION
// the code and description that the object reported.
ZEQX_PLATFORM_API void DispatchInvoke(IDispatch* object, DISPID id, WORD kind, const DispatchArg* args, UINT count,
                                      VARIANT* result);

}  // namespace zeqx

// The dispatch helpers of the support library, by DISPID.
template <class... A>
_variant_t _com_dispatch_propget(IDispatch* object, DISPID id, const A&... index) {
  const std::array<zeqx::DispatchArg, sizeof...(A)> args = {zeqx::DispatchArg(index)...};
  _variant_t result;
  zeqx::DispatchInvoke(object, id, DISPATCH_PROPERTYGET, args.data(), sizeof...(A), &result);
  return result;
}

// The value to set comes last, after any index arguments.
template <class... A>
void _com_dispatch_propput(IDispatch* object, DISPID id, const A&... indexAndValue) {
  static_assert(sizeof...(A) > 0, "a property put needs its value");
  const std::array<zeqx::DispatchArg, sizeof...(A)> args = {zeqx::DispatchArg(indexAndValue)...};
  zeqx::DispatchInvoke(object, id, DISPATCH_PROPERTYPUT, args.data(), sizeof...(A), nullptr);
}

template <class... A>
_variant_t _com_dispatch_method(IDispatch* object, DISPID id, const A&... args) {
  const std::array<zeqx::DispatchArg, sizeof...(A)> argv = {zeqx::DispatchArg(args)...};
  _variant_t result;
  zeqx::DispatchInvoke(object, id, DISPATCH_METHOD, argv.data(), sizeof...(A), &result);
  return result;
}

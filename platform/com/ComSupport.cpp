// The COM support library's wrappers and its dispatch call.
#include "platform/com/ComSupport.h"

#include <cwchar>
#include <limits>

#include "platform/base/TextCodec.h"
#include "platform/com/OleAuto_p.h"

// Implements owning wrappers for COM text and values, and a dispatch call, all of which report
// failure by throwing _com_error. Copies and conversions go through CopyOrRaise or a checked
// Variant call, so a failed one does not return normally. Ownership moves without copying through
// Attach and Detach, or by marking a value VT_EMPTY so that its destructor has nothing to free.
// For a call, DispatchArg wraps each argument, InvokeReversed puts them into COM order, and
// DispatchInvoke turns a failure, with any description the object gave, into the thrown error.
void _com_issue_error(HRESULT hr) { throw _com_error(hr); }

namespace {

BSTR CopyOrRaise(const wchar_t* text, size_t length) {
  // A null text stays null and is no error, which keeps it distinct from a failed allocation
  // below.
  if (text == nullptr) return nullptr;
  BSTR result = SysAllocStringLen(text, static_cast<UINT>(length));
  if (result == nullptr) _com_issue_error(E_OUTOFMEMORY);
  return result;
}

// Takes the length from the BSTR itself, so embedded null characters are copied too.
BSTR CopyOrRaise(BSTR text) { return CopyOrRaise(text, SysStringLen(text)); }

}  // namespace

// --- _bstr_t

_bstr_t::_bstr_t(const _bstr_t& other) : m_str(CopyOrRaise(other.m_str)) {}

// The null test comes first because wcslen needs a valid pointer.
_bstr_t::_bstr_t(const wchar_t* text) : m_str(text == nullptr ? nullptr : CopyOrRaise(text, std::wcslen(text))) {}

_bstr_t::_bstr_t(const char* utf8) {
  if (utf8 == nullptr) return;
  const std::wstring wide = zeqx::Utf8ToWide(utf8);
  m_str = CopyOrRaise(wide.c_str(), wide.size());
}

_bstr_t::_bstr_t(const _variant_t& value) {
  // Text is copied directly without a conversion, and a null BSTR stays null.
  if (value.vt == VT_BSTR) {
    m_str = CopyOrRaise(value.bstrVal);
    return;
  }
  _variant_t text;
  const HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
  if (FAILED(hr)) _com_issue_error(hr);
  // The BSTR is taken from the temporary, not copied. The temporary must then be marked empty, or
  // its destructor would free the text held here.
  m_str = text.bstrVal;
  text.vt = VT_EMPTY;  // the text now belongs here
}

// Without a copy, text must be a BSTR that nobody else frees, since the destructor passes it to
// SysFreeString.
_bstr_t::_bstr_t(BSTR text, bool copy) : m_str(copy ? CopyOrRaise(text) : text) {}

_bstr_t& _bstr_t::operator=(const _bstr_t& other) {
  // The copy is made before Attach frees the old text, so a failed allocation leaves this object
  // unchanged.
  if (this != &other) Attach(CopyOrRaise(other.m_str));
  return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& other) noexcept {
  if (this != &other) Attach(other.Detach());
  return *this;
}

// Builds a temporary and moves from it, so text may point into the string held here: it is copied
// before the old one is freed.
_bstr_t& _bstr_t::operator=(const wchar_t* text) { return *this = _bstr_t(text); }

_bstr_t& _bstr_t::operator=(const _variant_t& value) { return *this = _bstr_t(value); }

BSTR* _bstr_t::GetAddress() {
  // Frees the old text first, because the callee overwrites the pointer without looking at it.
  Attach(nullptr);
  return &m_str;
}

void _bstr_t::Attach(BSTR text) {
  // Attaching the text already held must do nothing; freeing it would leave m_str dangling.
  if (text == m_str) return;
  SysFreeString(m_str);
  m_str = text;
}

BSTR _bstr_t::Detach() noexcept {
  BSTR held = m_str;
  m_str = nullptr;
  return held;
}

// Without a copy the result still belongs to this object and must not be freed by the caller.
BSTR _bstr_t::copy(bool copy) const { return copy ? CopyOrRaise(m_str) : m_str; }

// The sum is complete before the old text is replaced, so appending a string to itself works.
_bstr_t& _bstr_t::operator+=(const _bstr_t& other) { return *this = *this + other; }

_bstr_t operator+(const _bstr_t& a, const _bstr_t& b) {
  const UINT la = a.length();
  const UINT lb = b.length();
  // Only two null operands give null. A null joined with an allocated empty text gives an
  // allocated empty text.
  if (la + lb == 0 && !a && !b) return _bstr_t();
  // Reserves room for the characters and a terminator but copies nothing. For "ab" and "cde" it
  // holds 5 characters, the first part at 0 and the second at 2.
  BSTR joined = SysAllocStringLen(nullptr, la + lb);
  if (joined == nullptr) _com_issue_error(E_OUTOFMEMORY);
  std::wmemcpy(joined, a.GetBSTR() != nullptr ? a.GetBSTR() : L"", la);
  std::wmemcpy(joined + la, b.GetBSTR() != nullptr ? b.GetBSTR() : L"", lb);
  // Passing false hands the new BSTR over without a second copy.
  return _bstr_t(joined, false);
}

// The sign gives the order: "ab" against "b" is negative, equal texts give 0.
int _bstr_t::Compare(const wchar_t* text) const {
  const std::wstring_view mine(m_str != nullptr ? m_str : L"", length());
  const std::wstring_view theirs(text != nullptr ? text : L"");
  return mine.compare(theirs);
}

// --- _com_error

_com_error::_com_error(HRESULT hr, const wchar_t* description, const wchar_t* source)
    : m_hr(hr), m_description(description != nullptr ? description : L""), m_source(source != nullptr ? source : L"") {}

// The text is built on the first call and cached in m_message, so the returned pointer stays
// usable after the call. The table is searched first, then a text is made from the number.
const wchar_t* _com_error::ErrorMessage() const {
  struct Known {
    HRESULT hr;
    const wchar_t* text;
  };
  static const Known kKnown[] = {
      {S_OK, L"The operation completed successfully."},
      {E_NOTIMPL, L"Not implemented"},
      {E_NOINTERFACE, L"No such interface supported"},
      {E_POINTER, L"Invalid pointer"},
      {E_FAIL, L"Unspecified error"},
      {E_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
      {E_INVALIDARG, L"The parameter is incorrect."},
      {CO_E_NOTINITIALIZED, L"CoInitialize has not been called."},
      {CO_E_CLASSSTRING, L"Invalid class string"},
      {REGDB_E_CLASSNOTREG, L"Class not registered"},
      {RPC_E_CHANGED_MODE, L"Cannot change thread mode after it is set."},
      {DISP_E_MEMBERNOTFOUND, L"Member not found."},
      {DISP_E_PARAMNOTFOUND, L"Parameter not found."},
      {DISP_E_TYPEMISMATCH, L"Type mismatch."},
      {DISP_E_UNKNOWNNAME, L"Unknown name."},
      {DISP_E_BADVARTYPE, L"Bad variable type."},
      {DISP_E_EXCEPTION, L"Exception occurred."},
      {DISP_E_OVERFLOW, L"Out of present range."},
      {DISP_E_BADPARAMCOUNT, L"Invalid number of parameters."},
  };
  if (m_message.empty()) {
    for (const Known& k : kKnown) {
      if (k.hr == m_hr) m_message = k.text;
    }
    if (m_message.empty()) {
      wchar_t buffer[64];
      // 0x80040201 has dispatch number 1 and gives "IDispatch error #1". 0x8000FFFF lies below
      // that range, so its number is 0 and the hexadecimal form is used.
      if (WCode() != 0) {
        std::swprintf(buffer, 64, L"IDispatch error #%u", static_cast<unsigned>(WCode()));
      } else {
        std::swprintf(buffer, 64, L"Unknown error 0x%08X", static_cast<unsigned>(m_hr));
      }
      m_message = buffer;
    }
  }
  return m_message.c_str();
}

// --- _variant_t

const _variant_t vtMissing(static_cast<long>(DISP_E_PARAMNOTFOUND), VT_ERROR);

namespace {

void CopyOrRaise(VARIANT* dest, const VARIANT* source) {
  // The target must already be initialised, because VariantCopy clears it before copying. The
  // constructors therefore call VariantInit first.
  const HRESULT hr = VariantCopy(dest, source);
  if (FAILED(hr)) _com_issue_error(hr);
}

}  // namespace

_variant_t::_variant_t(const VARIANT& other) {
  VariantInit(this);
  CopyOrRaise(this, &other);
}

_variant_t::_variant_t(const VARIANT* other) {
  VariantInit(this);
  // A null pointer is an error here, unlike a null text, which is accepted as a null BSTR.
  if (other == nullptr) _com_issue_error(E_POINTER);
  CopyOrRaise(this, other);
}

_variant_t::_variant_t(const _variant_t& other) : _variant_t(static_cast<const VARIANT&>(other)) {}

_variant_t::_variant_t(VARIANT& other, bool copy) {
  VariantInit(this);
  if (copy) {
    CopyOrRaise(this, &other);
  } else {
    // Attach clears this value before taking the other, which is why VariantInit has to run even
    // on this path.
    Attach(other);
  }
}

_variant_t::_variant_t(short value, VARTYPE vt) {
  VariantInit(this);
  if (vt != VT_I2 && vt != VT_BOOL) _com_issue_error(E_INVALIDARG);
  this->vt = vt;
  // iVal and boolVal share the same storage, so one assignment serves both types.
  iVal = value;  // a VT_BOOL keeps the value as given
}

_variant_t::_variant_t(int value, VARTYPE vt) {
  VariantInit(this);
  switch (vt) {
    case VT_INT: intVal = value; break;
    case VT_I4: lVal = value; break;
    case VT_ERROR: scode = value; break;
    case VT_BOOL: boolVal = static_cast<VARIANT_BOOL>(value); break;  // the low 16 bits, as given
    default: _com_issue_error(E_INVALIDARG);
  }
  // Set only after the switch has accepted the type, so an unsupported one raises before the value
  // gets a type.
  this->vt = vt;
}

_variant_t::_variant_t(long value, VARTYPE vt) {
  VariantInit(this);
  if (vt != VT_I4 && vt != VT_ERROR && vt != VT_BOOL) _com_issue_error(E_INVALIDARG);
  if (vt == VT_BOOL) {
    boolVal = static_cast<VARIANT_BOOL>(value);  // the low 16 bits, as given
  } else {
    // long is 64 bits and the field 32: 3000000000 raises DISP_E_OVERFLOW instead of being cut to
    // a negative number.
    if (value < std::numeric_limits<LONG>::min() || value > std::numeric_limits<LONG>::max()) {
      _com_issue_error(DISP_E_OVERFLOW);
    }
    lVal = static_cast<LONG>(value);
  }
  this->vt = vt;
}

_variant_t::_variant_t(long long value) noexcept {
  VariantInit(this);
  vt = VT_I8;
  llVal = value;
}

_variant_t::_variant_t(unsigned char value) noexcept {
  VariantInit(this);
  vt = VT_UI1;
  bVal = value;
}

_variant_t::_variant_t(unsigned short value) noexcept {
  VariantInit(this);
  vt = VT_UI2;
  uiVal = value;
}

_variant_t::_variant_t(unsigned int value) noexcept {
  VariantInit(this);
  vt = VT_UINT;
  uintVal = value;
}

_variant_t::_variant_t(unsigned long long value) noexcept {
  VariantInit(this);
  vt = VT_UI8;
  ullVal = value;
}

_variant_t::_variant_t(float value) noexcept {
  VariantInit(this);
  vt = VT_R4;
  fltVal = value;
}

// VT_DATE is also stored as a double, so both types use dblVal and differ only in the tag.
_variant_t::_variant_t(double value, VARTYPE vt) {
  VariantInit(this);
  if (vt != VT_R8 && vt != VT_DATE) _com_issue_error(E_INVALIDARG);
  this->vt = vt;
  dblVal = value;
}

_variant_t::_variant_t(bool value) noexcept {
  VariantInit(this);
  vt = VT_BOOL;
  // VARIANT_TRUE has all 16 bits set, unlike a C++ true converted to a number.
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

_variant_t::_variant_t(const wchar_t* text) {
  VariantInit(this);
  // The text is copied before the type is set; if the allocation fails, the exception leaves
  // nothing to free.
  bstrVal = text == nullptr ? nullptr : CopyOrRaise(text, std::wcslen(text));
  vt = VT_BSTR;
}

_variant_t::_variant_t(const _bstr_t& text) {
  VariantInit(this);
  bstrVal = text.copy();
  vt = VT_BSTR;
}

_variant_t::_variant_t(IDispatch* object, bool addRef) noexcept {
  VariantInit(this);
  vt = VT_DISPATCH;
  pdispVal = object;
  // Without addRef the caller's own reference moves in, and the destructor releases it.
  if (addRef && object != nullptr) object->AddRef();
}

_variant_t::_variant_t(IUnknown* object, bool addRef) noexcept {
  VariantInit(this);
  vt = VT_UNKNOWN;
  punkVal = object;
  if (addRef && object != nullptr) object->AddRef();
}

_variant_t& _variant_t::operator=(const VARIANT& other) {
  CopyOrRaise(this, &other);
  return *this;
}

_variant_t& _variant_t::operator=(_variant_t&& other) noexcept {
  if (this != &other) {
    VariantClear(this);
    // The cast assigns the plain structure. Without it, this assignment would pick the overload
    // that makes a deep copy.
    static_cast<VARIANT&>(*this) = other;
    // Resets the source without clearing it, since its text or object now belongs to this value.
    VariantInit(&other);
  }
  return *this;
}

// Converts into a temporary, so reading a value as another type does not change the original. The
// numeric operators read their field from that temporary.
_variant_t _variant_t::As(VARTYPE type) const {
  _variant_t result;
  const HRESULT hr = VariantChangeType(&result, this, 0, type);
  if (FAILED(hr)) _com_issue_error(hr);
  return result;
}

// A value already of the asked type is read directly, without a conversion.
_variant_t::operator short() const { return vt == VT_I2 ? iVal : As(VT_I2).iVal; }
// VT_INT and VT_I4 are both read directly; other types are converted to VT_INT.
_variant_t::operator int() const { return vt == VT_INT ? intVal : vt == VT_I4 ? lVal : As(VT_INT).intVal; }
_variant_t::operator long() const { return vt == VT_I4 ? lVal : As(VT_I4).lVal; }
_variant_t::operator long long() const { return vt == VT_I8 ? llVal : As(VT_I8).llVal; }
_variant_t::operator unsigned char() const { return vt == VT_UI1 ? bVal : As(VT_UI1).bVal; }
_variant_t::operator float() const { return vt == VT_R4 ? fltVal : As(VT_R4).fltVal; }
_variant_t::operator double() const { return vt == VT_R8 ? dblVal : As(VT_R8).dblVal; }
// Tests for nonzero, so a VT_BOOL that was stored as 1 reads as true just like VARIANT_TRUE.
_variant_t::operator bool() const { return (vt == VT_BOOL ? boolVal : As(VT_BOOL).boolVal) != 0; }
_variant_t::operator _bstr_t() const { return _bstr_t(*this); }

_variant_t::operator IDispatch*() const {
  _variant_t object = As(VT_DISPATCH);
  object.vt = VT_EMPTY;  // the reference goes to the caller
  return object.pdispVal;
}

_variant_t::operator IUnknown*() const {
  _variant_t object = As(VT_UNKNOWN);
  // Changes only the tag, so punkVal can still be read below. The destructor then does not release
  // the reference being returned.
  object.vt = VT_EMPTY;
  return object.punkVal;
}

void _variant_t::Clear() {
  const HRESULT hr = VariantClear(this);
  if (FAILED(hr)) _com_issue_error(hr);
}

void _variant_t::ChangeType(VARTYPE type, const _variant_t* source) {
  // Without a source, this value is both input and output, which VariantChangeType allows.
  const HRESULT hr = VariantChangeType(this, source != nullptr ? source : this, 0, type);
  if (FAILED(hr)) _com_issue_error(hr);
}

void _variant_t::Attach(VARIANT& other) {
  // Releases the old value before its fields are overwritten; afterwards nothing would refer to
  // it.
  Clear();
  static_cast<VARIANT&>(*this) = other;
  other.vt = VT_EMPTY;
}

VARIANT* _variant_t::GetAddress() {
  // The callee writes over the structure, so a text or object left in it would leak.
  Clear();
  return this;
}

// --- Dispatch calls

namespace zeqx {

// Lets the callee write back into the caller's variable, which must outlive the call. Nothing is
// owned here.
DispatchArg::DispatchArg(VARIANT* value) noexcept {
  VariantInit(&m_value);
  m_value.vt = VT_BYREF | VT_VARIANT;
  m_value.pvarVal = value;
}

DispatchArg::DispatchArg(const wchar_t* text) {
  VariantInit(&m_value);
  m_value.vt = VT_BSTR;
  m_value.bstrVal = text == nullptr ? nullptr : CopyOrRaise(text, std::wcslen(text));
  // Tells the destructor to free this BSTR. The _bstr_t constructor also sets VT_BSTR but leaves
  // the flag false.
  m_ownsText = true;
}

DispatchArg::DispatchArg(const _bstr_t& text) noexcept {
  VariantInit(&m_value);
  m_value.vt = VT_BSTR;
  // Borrowed without a copy, so the _bstr_t must outlive the argument.
  m_value.bstrVal = text.GetBSTR();
}

DispatchArg::DispatchArg(IDispatch* object) noexcept {
  VariantInit(&m_value);
  m_value.vt = VT_DISPATCH;
  // No reference is added and the destructor releases none; the caller keeps the object alive
  // during the call.
  m_value.pdispVal = object;
}

namespace {

// Calls with the arguments reversed into the COM order.
HRESULT InvokeReversed(IDispatch* object, DISPID id, WORD kind, const DispatchArg* args, UINT count,
                       VARIANT* result, EXCEPINFO* info) {
  VariantBuffer buffer(count);
  VARIANT* reversed = buffer.data();
  // With three arguments, args[0] goes to slot 2 and args[2] to slot 0. The value of a property
  // put comes last and so lands in slot 0, where COM expects it. The structures are copied flat,
  // so ownership stays with args.
  for (UINT k = 0; k < count; ++k) reversed[count - 1 - k] = args[k].value();
  return InvokeInComOrder(object, id, kind, reversed, count, result, info);
}

}  // namespace

void DispatchInvoke(IDispatch* object, DISPID id, WORD kind, const DispatchArg* args, UINT count, VARIANT* result) {
  if (object == nullptr) _com_issue_error(E_POINTER);
  EXCEPINFO info = {};
  // Releases the caller's old value before the call can write a new one over it.
  if (result != nullptr) VariantClear(result);
  HRESULT hr = InvokeReversed(object, id, kind, args, count, result, &info);
  if (SUCCEEDED(hr)) return;
  if (hr == DISP_E_EXCEPTION) {
    // A full HRESULT from the object wins over a 16-bit code. Otherwise a code of 1000 becomes
    // 0x80040200 + 0x3E8 = 0x800405E8, and with neither the error stays DISP_E_EXCEPTION.
    if (info.scode != 0) {
      hr = info.scode;
    } else if (info.wCode != 0) {
      hr = _com_error::WCodeToHRESULT(info.wCode);
    }
    // Copies the description and source into the error before ClearExcepInfo is applied to the
    // structure they came from.
    _com_error error(hr, info.bstrDescription, info.bstrSource);
    ClearExcepInfo(info);
    throw error;
  }
  // Other failures carry no description, so only the HRESULT is raised.
  _com_issue_error(hr);
}

}  // namespace zeqx

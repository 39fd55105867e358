// BSTR storage, VARIANT life cycle and the VARIANT conversions with the
// Windows results: integers round half to even, out-of-range values give
// DISP_E_OVERFLOW, texts that are no number DISP_E_TYPEMISMATCH.
#include "platform/com/OleAuto.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <string>

#include "platform/base/Locale.h"
#include "platform/com/OleAuto_p.h"
#include "platform/win32/Crt.h"

using zeqx::DereferenceVariant;

namespace {

// A BSTR points just past a UINT that holds its length in characters.
UINT* LengthOf(BSTR text) { return reinterpret_cast<UINT*>(text) - 1; }

// Leaves room for the length prefix and the terminator, so a whole block's byte count still fits
// in a UINT. With a 4-byte OLECHAR this gives 4294967287 / 4 - 1 = 1073741820 characters.
constexpr UINT kMaxBstrLength = (std::numeric_limits<UINT>::max() - 2 * sizeof(UINT)) / sizeof(OLECHAR) - 1;

// Bytes of the value of a by-value type, 0 for a type this layer does not hold.
size_t ValueSize(VARTYPE vt) {
  // The size doubles as the test for a supported type. VT_CY, VT_DECIMAL and any type with the
  // VT_ARRAY or VT_BYREF bit set fall to the default and count as not held.
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
      return 8;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return sizeof(void*);
    default:
      return 0;
  }
}

// VT_EMPTY and VT_NULL have no value bytes, so ValueSize gives 0 for them and they must be named
// here to pass as legal types.
bool IsValueType(VARTYPE vt) { return vt == VT_EMPTY || vt == VT_NULL || ValueSize(vt) != 0; }

// A numeric value as read from a VARIANT.
struct Number {
  // kind tells which of i, u and r counts; the other two mean nothing. Unsigned is used only for
  // 64-bit values, since the smaller unsigned types fit in i.
  enum Kind { Signed, Unsigned, Real } kind = Signed;
  long long i = 0;
  unsigned long long u = 0;
  double r = 0;
  bool single = false;  // came from VT_R4: 7 significant digits as text
};

// VT_EMPTY reads as the integer 0 and VT_BOOL as its stored short, so VARIANT_TRUE becomes -1.
// Strings, objects, VT_NULL and VT_ERROR return false.
bool ReadNumber(const VARIANT& v, Number& n) {
  n = Number();
  switch (v.vt) {
    case VT_EMPTY: break;
    // Plain char may be unsigned on some platforms; without the cast the byte 0xFF would read
    // there as 255 instead of -1.
    case VT_I1: n.i = static_cast<signed char>(v.cVal); break;
    case VT_UI1: n.i = v.bVal; break;
    case VT_I2: n.i = v.iVal; break;
    case VT_UI2: n.i = v.uiVal; break;
    case VT_BOOL: n.i = v.boolVal; break;
    case VT_I4: n.i = v.lVal; break;
    case VT_UI4: n.i = v.ulVal; break;
    case VT_INT: n.i = v.intVal; break;
    case VT_UINT: n.i = v.uintVal; break;
    case VT_I8: n.i = v.llVal; break;
    case VT_UI8:
      n.kind = Number::Unsigned;
      n.u = v.ullVal;
      break;
    case VT_R4:
      n.kind = Number::Real;
      n.r = v.fltVal;
      n.single = true;
      break;
    case VT_R8:
    case VT_DATE:
      n.kind = Number::Real;
      n.r = v.dblVal;
      break;
    default: return false;
  }
  return true;
}

// Range-checks the number before narrowing it to T. *out is written only when the result is S_OK.
template <class T>
HRESULT FitInteger(const Number& n, T* out) {
  using L = std::numeric_limits<T>;
  switch (n.kind) {
    case Number::Signed:
      if constexpr (L::is_signed) {
        if (n.i < static_cast<long long>(L::min()) || n.i > static_cast<long long>(L::max())) return DISP_E_OVERFLOW;
      } else {
        // The sign must be tested first: cast to unsigned, -1 becomes 2^64 - 1, which would pass
        // as in range for a 64-bit T.
        if (n.i < 0 || static_cast<unsigned long long>(n.i) > L::max()) return DISP_E_OVERFLOW;
      }
      *out = static_cast<T>(n.i);
      return S_OK;
    case Number::Unsigned:
      if (n.u > static_cast<unsigned long long>(L::max())) return DISP_E_OVERFLOW;
      *out = static_cast<T>(n.u);
      return S_OK;
    case Number::Real: {
      // Rounding comes before the range check, so 2.5 gives 2 and 3.5 gives 4, while 255.5 becomes
      // 256 and overflows a VT_UI1. A value of -0.5 rounds to zero and still fits an unsigned
      // type.
      const double rounded = std::nearbyint(n.r);  // the default mode: half to even
      // max() + 1 is a power of two and exact; comparing below it keeps the
      // 64-bit types from being rounded up into range.
      if (!(rounded >= static_cast<double>(L::min()) && rounded < static_cast<double>(L::max()) + 1.0)) {
        // A NaN ends here too: both comparisons are false for it, and the condition is written as
        // a negation to catch that.
        return DISP_E_OVERFLOW;
      }
      *out = static_cast<T>(rounded);
      return S_OK;
    }
  }
  return DISP_E_OVERFLOW;
}

// Integers beyond 2^53 may lose their lowest digits here, as a double has 53 bits of precision.
double AsReal(const Number& n) {
  switch (n.kind) {
    case Number::Signed: return static_cast<double>(n.i);
    case Number::Unsigned: return static_cast<double>(n.u);
    case Number::Real: return n.r;
  }
  return 0;
}

bool IsZero(const Number& n) {
  return n.kind == Number::Signed ? n.i == 0 : n.kind == Number::Unsigned ? n.u == 0 : n.r == 0;
}

// The type tag is set last and only on success, so a failed conversion leaves the empty out tagged
// VT_EMPTY with nothing to free.
HRESULT NumberTo(const Number& n, VARTYPE vt, VARIANT& out) {
  HRESULT hr = S_OK;
  switch (vt) {
    case VT_I1: {
      signed char c = 0;
      // Goes through signed char because cVal is a plain char, whose limits depend on the
      // platform; the range is thus -128 to 127 everywhere.
      hr = FitInteger(n, &c);
      out.cVal = static_cast<char>(c);
      break;
    }
    case VT_UI1: hr = FitInteger(n, &out.bVal); break;
    case VT_I2: hr = FitInteger(n, &out.iVal); break;
    case VT_UI2: hr = FitInteger(n, &out.uiVal); break;
    case VT_I4: hr = FitInteger(n, &out.lVal); break;
    case VT_UI4: hr = FitInteger(n, &out.ulVal); break;
    case VT_INT: hr = FitInteger(n, &out.intVal); break;
    case VT_UINT: hr = FitInteger(n, &out.uintVal); break;
    case VT_I8: hr = FitInteger(n, &out.llVal); break;
    case VT_UI8: hr = FitInteger(n, &out.ullVal); break;
    case VT_R4: {
      const double d = AsReal(n);
      // The check precedes the cast because converting a finite double outside the float range is
      // undefined. Infinities and NaN have float counterparts and pass through.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(d);
      break;
    }
    case VT_R8:
    case VT_DATE: out.dblVal = AsReal(n); break;
    // Tests the unrounded value, so 0.5 is true although it would round to the integer 0.
    case VT_BOOL: out.boolVal = IsZero(n) ? VARIANT_FALSE : VARIANT_TRUE; break;
    default: return DISP_E_TYPEMISMATCH;
  }
  if (SUCCEEDED(hr)) out.vt = vt;
  return hr;
}

BSTR AsciiToBstr(const char* text, size_t length) {
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (result == nullptr) return nullptr;
  for (size_t k = 0; k < length; ++k) result[k] = static_cast<OLECHAR>(text[k]);
  return result;
}

// Integers in decimal; reals with 15 significant digits (7 for VT_R4),
// trailing zeros dropped, an exponent as "E+20" where one is needed.
BSTR FormatNumber(const Number& n) {
  // Ample for the longest results, 20 characters for a 64-bit integer and under 30 for a real with
  // 15 digits, so to_chars does not run out of room.
  char buffer[64];
  std::to_chars_result end{};
  switch (n.kind) {
    case Number::Signed: end = std::to_chars(buffer, buffer + sizeof buffer, n.i); break;
    case Number::Unsigned: end = std::to_chars(buffer, buffer + sizeof buffer, n.u); break;
    case Number::Real: {
      const double value = n.r == 0 ? 0.0 : n.r;  // no "-0"
      // A float widened to double shows its rounding error at 15 digits: 0.1f would print as
      // 0.100000001490116, while 7 digits give 0.1.
      end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, n.single ? 7 : 15);
      for (char* p = buffer; p != end.ptr; ++p) {
        if (*p == 'e') *p = 'E';
      }
      break;
    }
  }
  return AsciiToBstr(buffer, static_cast<size_t>(end.ptr - buffer));
}

// The text without surrounding blanks, as ASCII; false when it holds
// anything else, which can be no number.
bool TrimmedAscii(BSTR text, std::string& out) {
  const UINT length = SysStringLen(text);
  UINT first = 0;
  UINT last = length;
  while (first < last && zeqx::IsSpace(text[first])) ++first;
  while (last > first && zeqx::IsSpace(text[last - 1])) --last;
  out.clear();
  for (UINT k = first; k < last; ++k) {
    // Zero is refused as well, so a BSTR with an embedded terminator is no number. Blanks between
    // other characters are kept and make the parsers stop short of the end.
    if (text[k] <= 0 || text[k] > 0x7f) return false;
    out.push_back(static_cast<char>(text[k]));
  }
  return true;
}

// A decimal number: sign, digits, point, exponent. Integers that fit stay
// exact; everything else is read as a double.
HRESULT ParseNumber(BSTR text, Number& n) {
  // Tries long long, then unsigned long long, then double, and takes the first that consumes the
  // whole text. "12" is Signed, "18446744073709551615" is Unsigned, and "1e3" ends as the real
  // 1000.
  std::string s;
  if (!TrimmedAscii(text, s) || s.empty()) return DISP_E_TYPEMISMATCH;
  size_t start = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  // Looks at the character after one optional sign, so a lone sign and a doubled one such as "+-5"
  // fail here.
  if (start == s.size() || !(std::isdigit(static_cast<unsigned char>(s[start])) || s[start] == '.')) {
    return DISP_E_TYPEMISMATCH;  // also keeps "inf" and "nan" out
  }
  // from_chars accepts a leading minus but no plus, so a plus is skipped by hand.
  const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
  const char* end = s.data() + s.size();
  n = Number();
  auto integer = std::from_chars(begin, end, n.i);
  if (integer.ec == std::errc() && integer.ptr == end) return S_OK;
  if (s[0] != '-') {
    auto whole = std::from_chars(begin, end, n.u);
    if (whole.ec == std::errc() && whole.ptr == end) {
      n.kind = Number::Unsigned;
      return S_OK;
    }
  }
  // The integer attempts may have left leading digits in i or u, such as 1 from "1.5"; setting
  // kind makes them irrelevant.
  n.kind = Number::Real;
  auto real = std::from_chars(begin, end, n.r, std::chars_format::general);
  // Leftover characters are checked before the range, so "1e999x" is a type mismatch and only a
  // well-formed "1e999" is an overflow.
  if (real.ptr != end) return DISP_E_TYPEMISMATCH;
  if (real.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  return real.ec == std::errc() ? S_OK : DISP_E_TYPEMISMATCH;
}

// The words are matched first, in any letter case; other text must be a number, so "2" is true,
// "0.0" is false and "yes" fails with ParseNumber's error. out is written only on success.
HRESULT ParseBool(BSTR text, VARIANT_BOOL& out) {
  std::string s;
  if (TrimmedAscii(text, s)) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true" || s == "false") {
      out = s == "true" ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
  }
  Number n;
  const HRESULT hr = ParseNumber(text, n);
  if (FAILED(hr)) return hr;
  out = IsZero(n) ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

// Declared ahead because Convert and ConvertObjectValue call each other.
HRESULT Convert(const VARIANT& source, WORD flags, VARTYPE vt, VARIANT& out);

// An object's value: its DISPID_VALUE property, converted in turn.
HRESULT ConvertObjectValue(IDispatch* object, WORD flags, VARTYPE vt, VARIANT& out) {
  if (object == nullptr || (flags & VARIANT_NOVALUEPROP) != 0) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value,
                              nullptr, nullptr);
  if (SUCCEEDED(hr)) {
    VARIANT plain;
    // plain borrows whatever value holds and takes no reference, so it must never be cleared, and
    // value must outlive the conversion below.
    hr = DereferenceVariant(value, plain);
    // Adding VARIANT_NOVALUEPROP limits the lookup to one step: a value property that yields
    // another object fails instead of recursing, perhaps forever.
    if (SUCCEEDED(hr)) hr = Convert(plain, static_cast<WORD>(flags | VARIANT_NOVALUEPROP), vt, out);
  } else {
    hr = DISP_E_TYPEMISMATCH;
  }
  VariantClear(&value);
  return hr;
}

// A null object converts to a null pointer of the requested type. Otherwise the reference that
// QueryInterface added passes to out, which must release it.
HRESULT QueryInto(IUnknown* object, REFIID iid, VARTYPE vt, VARIANT& out) {
  void* result = nullptr;
  if (object != nullptr) {
    const HRESULT hr = object->QueryInterface(iid, &result);
    if (FAILED(hr)) return E_NOINTERFACE;
  }
  out.vt = vt;
  // byref shares its storage with punkVal and pdispVal, so one store serves both target types.
  out.byref = result;
  return S_OK;
}

// source is a by-value VARIANT; out is empty and receives an owned value.
HRESULT Convert(const VARIANT& source, WORD flags, VARTYPE vt, VARIANT& out) {
  if (!IsValueType(source.vt) || !IsValueType(vt)) return DISP_E_BADVARTYPE;
  // Must precede the switch below, which refuses VT_NULL and VT_ERROR: this is how either still
  // converts to its own type.
  if (vt == source.vt) return VariantCopy(&out, &source);
  // out is already empty, so there is nothing to store.
  if (vt == VT_EMPTY) return S_OK;
  const bool toObject = vt == VT_DISPATCH || vt == VT_UNKNOWN;
  switch (source.vt) {
    case VT_NULL:
    case VT_ERROR: return DISP_E_TYPEMISMATCH;
    case VT_DISPATCH:
      if (vt == VT_UNKNOWN) return QueryInto(source.pdispVal, IID_IUnknown, vt, out);
      return ConvertObjectValue(source.pdispVal, flags, vt, out);
    case VT_UNKNOWN:
      if (vt == VT_DISPATCH) return QueryInto(source.punkVal, IID_IDispatch, vt, out);
      return DISP_E_TYPEMISMATCH;
    case VT_BSTR: {
      // VT_DATE has to be refused here, because NumberTo accepts it and would store "12.5" as the
      // date value 12.5.
      if (toObject || vt == VT_NULL || vt == VT_ERROR || vt == VT_DATE) return DISP_E_TYPEMISMATCH;
      if (vt == VT_BOOL) {
        VARIANT_BOOL b = VARIANT_FALSE;
        const HRESULT hr = ParseBool(source.bstrVal, b);
        if (SUCCEEDED(hr)) {
          out.vt = VT_BOOL;
          out.boolVal = b;
        }
        return hr;
      }
      Number n;
      const HRESULT hr = ParseNumber(source.bstrVal, n);
      return FAILED(hr) ? hr : NumberTo(n, vt, out);
    }
    default: break;
  }
  // The source is empty, a number or a VT_BOOL.
  if (source.vt == VT_EMPTY) {
    // An empty source becomes a null object pointer or VT_NULL; the same targets are refused for
    // numbers and booleans just below.
    if (toObject || vt == VT_NULL) {
      out.vt = vt;
      out.byref = nullptr;
      return S_OK;
    }
  }
  if (toObject || vt == VT_NULL || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
  if (vt == VT_BSTR) {
    if (source.vt == VT_DATE) return DISP_E_TYPEMISMATCH;  // no calendar texts here
    BSTR text = nullptr;
    if (source.vt == VT_EMPTY) {
      // Allocates an empty string rather than leaving text null, since null means out of memory
      // below. Falling through to FormatNumber would give "0" instead.
      text = SysAllocStringLen(nullptr, 0);
    } else if (source.vt == VT_BOOL && (flags & VARIANT_ALPHABOOL) != 0) {
      text = SysAllocString(source.boolVal != 0 ? L"True" : L"False");
    } else {
      Number n;
      // The result needs no check: the types that get this far are all ones ReadNumber accepts.
      ReadNumber(source, n);
      text = FormatNumber(n);
    }
    if (text == nullptr) return E_OUTOFMEMORY;
    out.vt = VT_BSTR;
    out.bstrVal = text;
    return S_OK;
  }
  Number n;
  if (!ReadNumber(source, n)) return DISP_E_TYPEMISMATCH;
  return NumberTo(n, vt, out);
}

}  // namespace

namespace zeqx {

// Yields a by-value view of v without taking ownership: strings and interface pointers in out
// still belong to v or its target. Callers copy or convert out and must not clear it.
HRESULT DereferenceVariant(const VARIANT& v, VARIANT& out) {
  if ((v.vt & VT_BYREF) == 0) {
    out = v;
    return S_OK;
  }
  const VARTYPE base = static_cast<VARTYPE>(v.vt & ~VT_BYREF);
  if (v.byref == nullptr) return E_INVALIDARG;
  if (base == VT_VARIANT) {
    const VARIANT& inner = *v.pvarVal;
    // A reference to a VARIANT may lead to one that is itself a reference, say to a VT_I4, but not
    // to another VARIANT reference. This bounds the recursion to one level.
    if (inner.vt == (VT_BYREF | VT_VARIANT)) return DISP_E_BADVARTYPE;
    return DereferenceVariant(inner, out);
  }
  const size_t size = ValueSize(base);
  if (size == 0) return DISP_E_BADVARTYPE;
  // Zeroes the whole union first, because the copy below may fill only one or two of its bytes.
  VariantInit(&out);
  out.vt = base;
  std::memcpy(&out.llVal, v.byref, size);
  return S_OK;
}

// args must already be in COM order, last argument first. For a property put the new value is
// args[0], since named arguments come first in the array.
HRESULT InvokeInComOrder(IDispatch* object, DISPID id, WORD kind, VARIANT* args, UINT count, VARIANT* result,
                         EXCEPINFO* excepInfo) {
  DISPID putId = DISPID_PROPERTYPUT;
  const bool put = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  DISPPARAMS params = {count > 0 ? args : nullptr, put ? &putId : nullptr, count, put ? 1u : 0u};
  UINT argError = 0;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, excepInfo, &argError);
  // A server may postpone filling in its error details; calling it back here lets callers read the
  // strings at once.
  if (hr == DISP_E_EXCEPTION && excepInfo != nullptr && excepInfo->pfnDeferredFillIn != nullptr) {
    excepInfo->pfnDeferredFillIn(excepInfo);
  }
  return hr;
}

// The reset to null pointers makes a second call harmless.
void ClearExcepInfo(EXCEPINFO& info) {
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  info = EXCEPINFO{};
}

}  // namespace zeqx

// Copies up to the first zero character; text with embedded zeros needs SysAllocStringLen and an
// explicit length.
BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

// Makes one block of length prefix, text and terminator and returns a pointer past the prefix.
// "abc" takes 4 bytes plus four characters, and the stored length is 3.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > kMaxBstrLength) return nullptr;
  void* block = std::malloc(sizeof(UINT) + (static_cast<size_t>(length) + 1) * sizeof(OLECHAR));
  if (block == nullptr) return nullptr;
  *static_cast<UINT*>(block) = length;
  BSTR result = reinterpret_cast<BSTR>(static_cast<UINT*>(block) + 1);
  if (text != nullptr) {
    std::wmemcpy(result, text, length);
  } else {
    std::wmemset(result, L'\0', length);
  }
  result[length] = L'\0';
  return result;
}

// A null text gives an empty string. If the allocation fails, *target keeps its old string.
BOOL SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (target == nullptr) return FALSE;
  // Allocate first: text may lie inside the old string.
  BSTR fresh = SysAllocString(text != nullptr ? text : L"");
  if (fresh == nullptr) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

// text must be the exact pointer an allocation function here returned, because the block to free
// starts one UINT before it.
void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(LengthOf(text));
}

UINT SysStringLen(BSTR text) { return text == nullptr ? 0 : *LengthOf(text); }

// The product cannot wrap for strings allocated here, as kMaxBstrLength bounds their length.
UINT SysStringByteLen(BSTR text) { return SysStringLen(text) * static_cast<UINT>(sizeof(OLECHAR)); }

// Overwrites without releasing anything, so it is for fresh storage; a VARIANT that owns a value
// needs VariantClear.
void VariantInit(VARIANT* v) {
  if (v == nullptr) return;
  std::memset(v, 0, sizeof *v);
}

HRESULT VariantClear(VARIANT* v) {
  if (v == nullptr) return E_INVALIDARG;
  if ((v->vt & VT_BYREF) == 0) {
    switch (v->vt) {
      case VT_BSTR: SysFreeString(v->bstrVal); break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
        // Serves VT_DISPATCH as well: pdispVal shares this storage, and IDispatch derives from
        // IUnknown.
        if (v->punkVal != nullptr) v->punkVal->Release();
        break;
      default:
        // An unsupported by-value type is reported and left untouched, as its ownership rules are
        // not known here.
        if (!IsValueType(v->vt)) return DISP_E_BADVARTYPE;
    }
  }
  v->vt = VT_EMPTY;
  v->llVal = 0;
  return S_OK;
}

// The copy takes its own string or reference before dest is cleared, since clearing dest may free
// the very value source points to. dest must be initialized, because its old content is released.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
  if (dest == nullptr || source == nullptr) return E_INVALIDARG;
  if (dest == source) return S_OK;
  const VARTYPE base = static_cast<VARTYPE>(source->vt & ~VT_BYREF);
  // A reference to a VARIANT needs its own test, as VT_VARIANT is not a by-value type.
  if (!IsValueType(base) && !(source->vt == (VT_BYREF | VT_VARIANT))) return DISP_E_BADVARTYPE;
  VARIANT copy = *source;
  if ((source->vt & VT_BYREF) == 0) {
    if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
      copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
      if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
    } else if ((source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN) && source->punkVal != nullptr) {
      source->punkVal->AddRef();
    }
  }
  const HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) {
    // Gives back the string or reference just acquired, which dest will not receive.
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source) {
  if (dest == nullptr || source == nullptr) return E_INVALIDARG;
  VARIANT value;
  const HRESULT hr = DereferenceVariant(*source, value);
  if (FAILED(hr)) return hr;
  if (dest == source) {
    // In place, a value of its own is already what it would be copied to.
    if ((source->vt & VT_BYREF) == 0) return S_OK;
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT copied = VariantCopy(&copy, &value);
    if (FAILED(copied)) return copied;
    *dest = copy;  // a by-reference dest owned nothing
    return S_OK;
  }
  // value only borrows from source; VariantCopy turns it into something dest owns.
  return VariantCopy(dest, &value);
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, WORD flags, VARTYPE vt) {
  if (dest == nullptr || source == nullptr) return E_INVALIDARG;
  VARIANT value;
  HRESULT hr = DereferenceVariant(*source, value);
  if (FAILED(hr)) return hr;
  VARIANT out;
  VariantInit(&out);
  hr = Convert(value, flags, vt, out);
  // Convert leaves out empty when it fails, so there is nothing to release.
  if (FAILED(hr)) return hr;
  // Must wait until the conversion is done: when dest is source, value still borrows the string or
  // object released here.
  VariantClear(dest);
  *dest = out;
  return S_OK;
}

// The locale is ignored, since the number and text conversions do not depend on one.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID, WORD flags, VARTYPE vt) {
  return VariantChangeType(dest, source, flags, vt);
}

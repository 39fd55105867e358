// VARIANT conversions: a value made from the input converts to every type
// without harm, and an integer that becomes text becomes the same integer
// again.
#include <cstring>
#include <string>

#include "platform/com/OleAuto.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

const VARTYPE kTypes[] = {VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_ERROR,
                          VT_BOOL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT, VT_DISPATCH};

// The value the input describes: a type, then its bytes (a text for VT_BSTR).
bool Make(const uint8_t* data, size_t size, VARIANT& v) {
  if (size == 0) return false;
  const VARTYPE vt = kTypes[data[0] % std::size(kTypes)];
  if (vt == VT_DISPATCH) return false;
  ++data, --size;
  VariantInit(&v);
  if (vt == VT_BSTR) {
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return true;
  }
  v.vt = vt;
  std::memcpy(&v.llVal, data, size < sizeof v.llVal ? size : sizeof v.llVal);
  if (vt == VT_BOOL) v.boolVal = v.boolVal ? VARIANT_TRUE : VARIANT_FALSE;
  return true;
}

// The integer a value of an integer type holds, as the 64 bits of its type.
bool Integer(const VARIANT& v, unsigned long long& value) {
  switch (v.vt) {
    case VT_I1: value = static_cast<unsigned long long>(v.cVal); return true;
    case VT_UI1: value = v.bVal; return true;
    case VT_I2: value = static_cast<unsigned long long>(v.iVal); return true;
    case VT_UI2: value = v.uiVal; return true;
    case VT_I4: value = static_cast<unsigned long long>(v.lVal); return true;
    case VT_UI4: value = v.ulVal; return true;
    case VT_INT: value = static_cast<unsigned long long>(v.intVal); return true;
    case VT_UINT: value = v.uintVal; return true;
    case VT_I8: value = static_cast<unsigned long long>(v.llVal); return true;
    case VT_UI8: value = v.ullVal; return true;
    default: return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VARIANT source;
  if (!Make(data, size, source)) return 0;
  for (VARTYPE vt : kTypes) {
    VARIANT converted;
    VariantInit(&converted);
    if (VariantChangeType(&converted, &source, 0, vt) == S_OK) FUZZ_CHECK(converted.vt == vt, "a conversion gives its type");
    VariantClear(&converted);
  }
  unsigned long long integer = 0, again = 0;
  if (Integer(source, integer)) {
    VARIANT text, back;
    VariantInit(&text);
    VariantInit(&back);
    FUZZ_CHECK(VariantChangeType(&text, &source, 0, VT_BSTR) == S_OK, "an integer becomes text");
    FUZZ_CHECK(VariantChangeType(&back, &text, 0, source.vt) == S_OK, "its text becomes an integer");
    FUZZ_CHECK(Integer(back, again) && again == integer, "the same integer of the same type");
    VariantClear(&text);
    VariantClear(&back);
  }
  VariantClear(&source);
  return 0;
}

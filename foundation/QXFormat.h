// Number and text formatting for hosts: printf-style texts, reals with a
// fixed or a largest count of decimals, and integers. Each call returns a
// new CString and keeps no state.
#pragma once

#include "foundation/QXBaseLibApi.h"
#include "platform/mfc/CString.h"

namespace QX {

// The format filled in with the further arguments, Windows wide-printf
// style ("%s" takes a wide string). The whole text, whatever its length.
QXBASELIB_API CString CreateFormatStr(const wchar_t* format, ...);

// value with exactly n decimals (at most six), rounded half away from
// zero; the empty text for a negative n. "inf", "-inf" or "nan" for a value
// that is not a number.
QXBASELIB_API CString ftoa(double value, int n);

// value with at most n decimals, trailing zeros and a bare point removed;
// the empty text for a negative n.
QXBASELIB_API CString ftoaEx(double value, int n);

// The decimal text of value.
QXBASELIB_API CString itoa(int value);

}  // namespace QX

// QX::ftoa and its siblings.
//
// ftoa rounds by adding half a unit at the n-th decimal and cutting the
// six-decimal text after it; the "%f" conversion rounds the sum once more at
// the sixth decimal, which hosts rely on for values just below a halfway
// point (0.1249996 gives 0.13 at n = 2). At n = 6 that second rounding would
// move about half of all six-decimal values up by one unit, so there the sum
// is cut exactly instead: every n rounds once.
#include "foundation/QXFormat.h"

#include <cmath>
#include <cstdarg>

namespace {

// 10 to the power n by repeated squaring: exact up to n = 22.
double PowerOfTen(int n) {
  double result = 1.0;
  double power = 10.0;
  for (unsigned bits = static_cast<unsigned>(n); bits != 0; bits >>= 1) {
    if (bits & 1u) result *= power;
    power *= power;
  }
  return result;
}

// Past this many decimals a double's exact expansion has only zeros left
// (2^-1074 has 1074 of them), so a larger count changes nothing once the
// trailing zeros are gone.
constexpr int kMaxExactDecimals = 1074;

}  // namespace

namespace QX {

CString CreateFormatStr(const wchar_t* format, ...) {
  CString text;
  va_list args;
  va_start(args, format);
  text.FormatV(format, args);
  va_end(args);
  return text;
}

CString ftoa(double value, int n) {
  if (n < 0) return CString();
  CString text;
  if (!std::isfinite(value)) {
    text.Format(L"%f", value);
    return text;
  }
  const double p = PowerOfTen(n);
  double v = value * p;
  v += v < 0.0 ? -0.5 : 0.5;
  if (n == 6) v = std::trunc(v);
  v /= p;
  // A scale too large for a double (n above 308, or a huge value) leaves
  // what the half unit could no longer change: the value itself.
  if (!std::isfinite(v)) v = value;
  text.Format(L"%f", v);

  const int point = text.Find(L'.');
  if (point < 0) return text;
  const int keep = n > 0 ? point + n + 1 : point;
  return keep >= text.GetLength() ? text : text.Left(keep);
}

CString ftoaEx(double value, int n) {
  if (n < 0) return CString();
  if (n > kMaxExactDecimals) n = kMaxExactDecimals;
  CString format;
  format.Format(L"%%.%df", n);
  CString text;
  text.Format(format, value);
  if (text.Find(L'.') >= 0) {
    text.TrimRight(L'0');
    text.TrimRight(L'.');
  }
  return text;
}

CString itoa(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

}  // namespace QX

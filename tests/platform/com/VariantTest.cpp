// BSTR, VARIANT and the conversions with the Windows results, and the
// support library's text and value wrappers.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "platform/com/ComSupport.h"
#include "platform/mfc/CString.h"

namespace {

// Checks the Automation value functions and their C++ wrappers against fixed results: string
// allocation, conversion, copying, error texts and GUID texts. Small builders set the type tag and
// the matching union field, and a large table runs them through one conversion loop. Plain
// VARIANTs here own nothing by themselves, so text is held by a guard struct or cleared by hand.
// The later tests cover the wrapper classes, which free their own contents and report a failed
// conversion by throwing instead of returning a code.
VARIANT Make(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}

VARIANT I4(LONG value) {
  VARIANT v = Make(VT_I4);
  v.lVal = value;
  return v;
}

VARIANT R8(double value) {
  VARIANT v = Make(VT_R8);
  v.dblVal = value;
  return v;
}

// Takes the raw 16-bit value, not a C++ bool, so a case can hold 1, which is neither VARIANT_TRUE
// (-1) nor VARIANT_FALSE (0).
VARIANT Bool(VARIANT_BOOL value) {
  VARIANT v = Make(VT_BOOL);
  v.boolVal = value;
  return v;
}

// Owns a VT_BSTR for the length of a case.
struct Text {
  // The destructor frees this string, so a Text must not be copied: two copies would free the same
  // BSTR. Copying just the member v borrows the string and is fine while the Text lives.
  explicit Text(const wchar_t* text) : v(Make(VT_BSTR)) { v.bstrVal = SysAllocString(text); }
  ~Text() { VariantClear(&v); }
  VARIANT v;
};

// Reads by the stored length, not up to the first zero, so embedded zeros take part in a
// comparison.
std::wstring Bstr(const VARIANT& v) { return std::wstring(v.bstrVal, SysStringLen(v.bstrVal)); }

TEST(Bstr, LengthPrefixNullAndEmbeddedZeros) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);

  // The length is given because the text holds a zero; SysAllocString would stop after the a.
  BSTR s = SysAllocStringLen(L"a\0b", 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(SysStringByteLen(s), 3u * sizeof(OLECHAR));
  EXPECT_EQ(s[1], L'\0');
  EXPECT_EQ(s[3], L'\0');  // terminated after the length as well
  // Reallocating from the string's own text must not read freed memory.
  EXPECT_TRUE(SysReAllocString(&s, s + 2));
  // The source began at index 2 of the old string, so only the b before the terminator is left.
  EXPECT_STREQ(s, L"b");
  SysFreeString(s);

  // With no source text the call still allocates the asked length, here filled with zeros.
  BSTR zeros = SysAllocStringLen(nullptr, 2);
  EXPECT_EQ(zeros[0], L'\0');
  EXPECT_EQ(SysStringLen(zeros), 2u);
  SysFreeString(zeros);
}

// One row of the table. The VARIANTs are plain bitwise copies, so a BSTR in them still belongs to
// the Text it came from and is not freed through the row.
struct Conversion {
  const char* name;
  VARIANT source;
  VARTYPE target;
  HRESULT hr;
  VARIANT expected;  // compared when hr is S_OK; BSTR by text
  WORD flags = 0;
};

TEST(VariantChangeType, WindowsConversionTable) {
  // These owners are declared before the table and so outlive it, which keeps the borrowed strings
  // in the rows valid.
  Text t125(L"12.5"), tabc(L"abc"), tspaces(L"  42 "), tempty(L""), tbig(L"40000"), ttrue(L"TRUE"),
      tfalse(L"false"), tneg(L"-2.5"), texp(L"1e3"), tinf(L"inf"), thuge(L"1e999"), tint64(L"9007199254740993");
  Text s_125(L"12.5"), s_m1(L"-1"), s_0(L"0"), s_1(L"1"), s_true(L"True"), s_false(L"False"), s_01(L"0.1"),
      s_1e20(L"1E+20"), s_empty(L""), s_725(L"7.25"), s_12(L"12"), s_r4(L"0.3333333"), s_int64(L"9007199254740993");
  VARIANT r4third = Make(VT_R4);
  r4third.fltVal = 1.0f / 3.0f;
  VARIANT i8 = Make(VT_I8);
  // This is 2^53 + 1, which a double cannot hold: a conversion passing through R8 would end in 992
  // instead of 993. The rows for I8 in both directions depend on it.
  i8.llVal = 9007199254740993LL;
  VARIANT int12 = Make(VT_INT);
  int12.intVal = 12;
  VARIANT err = Make(VT_ERROR);
  err.scode = DISP_E_PARAMNOTFOUND;
  VARIANT i2 = Make(VT_I2);
  i2.iVal = 12;
  VARIANT i2max = Make(VT_I2);
  i2max.iVal = 32767;
  VARIANT r4 = Make(VT_R4);
  r4.fltVal = 2.5f;
  VARIANT byrefTarget = R8(7.25);
  VARIANT byrefVariant = Make(VT_BYREF | VT_VARIANT);
  // Only the address is stored, so byrefTarget must stay alive until the loop is done; the same
  // goes for referenced below.
  byrefVariant.pvarVal = &byrefTarget;
  LONG referenced = 99;
  VARIANT byrefI4 = Make(VT_BYREF | VT_I4);
  byrefI4.plVal = &referenced;

  // Ties go to the even neighbour: 12.5 gives 12, -2.5 gives -2 and 3.5 gives 4. Cutting off the
  // fraction would fail the last, rounding away from zero the first. The range is checked on the
  // rounded value, so 32767.4 still fits I2 while 40000 does not. Rows that expect a failure leave
  // the expected value empty, as the loop does not read it.
  const Conversion cases[] = {
      {"empty to R8 is 0", Make(VT_EMPTY), VT_R8, S_OK, R8(0)},
      {"empty to I4 is 0", Make(VT_EMPTY), VT_I4, S_OK, I4(0)},
      {"empty to BSTR is empty text", Make(VT_EMPTY), VT_BSTR, S_OK, s_empty.v},
      {"empty to BOOL is false", Make(VT_EMPTY), VT_BOOL, S_OK, Bool(VARIANT_FALSE)},
      {"text 12.5 to R8", t125.v, VT_R8, S_OK, R8(12.5)},
      {"text with blanks to I4", tspaces.v, VT_I4, S_OK, I4(42)},
      {"text 12.5 to I4 rounds half to even", t125.v, VT_I4, S_OK, I4(12)},
      {"text -2.5 to I4 rounds half to even", tneg.v, VT_I4, S_OK, I4(-2)},
      {"text with exponent to R8", texp.v, VT_R8, S_OK, R8(1000)},
      {"abc to R8 fails", tabc.v, VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"empty text to R8 fails", tempty.v, VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"inf is no number", tinf.v, VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"1e999 overflows R8", thuge.v, VT_R8, DISP_E_OVERFLOW, {}},
      {"text 40000 overflows I2", tbig.v, VT_I2, DISP_E_OVERFLOW, {}},
      {"large integer text stays exact", tint64.v, VT_I8, S_OK, i8},
      {"TRUE to BOOL", ttrue.v, VT_BOOL, S_OK, Bool(VARIANT_TRUE)},
      {"false to BOOL", tfalse.v, VT_BOOL, S_OK, Bool(VARIANT_FALSE)},
      {"abc to BOOL fails", tabc.v, VT_BOOL, DISP_E_TYPEMISMATCH, {}},
      {"R8 40000 to I2 overflows", R8(40000), VT_I2, DISP_E_OVERFLOW, {}},
      {"R8 32767.4 to I2 fits", R8(32767.4), VT_I2, S_OK, i2max},
      {"R8 3.5 to I4 rounds to 4", R8(3.5), VT_I4, S_OK, I4(4)},
      {"R8 1e10 to I4 overflows", R8(1e10), VT_I4, DISP_E_OVERFLOW, {}},
      {"R8 NaN to I4 overflows", R8(std::nan("")), VT_I4, DISP_E_OVERFLOW, {}},
      {"R8 1e300 to R4 overflows", R8(1e300), VT_R4, DISP_E_OVERFLOW, {}},
      {"R8 2.5 to R4", R8(2.5), VT_R4, S_OK, r4},
      {"R8 12.5 to BSTR", R8(12.5), VT_BSTR, S_OK, s_125.v},
      {"R8 0.1 to BSTR", R8(0.1), VT_BSTR, S_OK, s_01.v},
      {"R8 1e20 to BSTR", R8(1e20), VT_BSTR, S_OK, s_1e20.v},
      {"R8 -0 to BSTR", R8(-0.0), VT_BSTR, S_OK, s_0.v},
      {"R4 keeps 7 digits", r4third, VT_BSTR, S_OK, s_r4.v},
      {"I8 to BSTR exact", i8, VT_BSTR, S_OK, s_int64.v},
      {"INT to BSTR", int12, VT_BSTR, S_OK, s_12.v},
      {"INT to I2", int12, VT_I2, S_OK, i2},
      {"I4 to INT", I4(12), VT_INT, S_OK, int12},
      {"I4 7 to BOOL is true", I4(7), VT_BOOL, S_OK, Bool(VARIANT_TRUE)},
      {"BOOL true to BSTR", Bool(VARIANT_TRUE), VT_BSTR, S_OK, s_m1.v},
      {"BOOL false to BSTR", Bool(VARIANT_FALSE), VT_BSTR, S_OK, s_0.v},
      {"BOOL to BSTR with ALPHABOOL", Bool(VARIANT_TRUE), VT_BSTR, S_OK, s_true.v, VARIANT_ALPHABOOL},
      {"BOOL false with ALPHABOOL", Bool(VARIANT_FALSE), VT_BSTR, S_OK, s_false.v, VARIANT_ALPHABOOL},
      {"VT_BOOL 1 kept as given to I4", Bool(1), VT_I4, S_OK, I4(1)},
      {"VT_BOOL 1 kept as given to BSTR", Bool(1), VT_BSTR, S_OK, s_1.v},
      {"VT_BOOL 1 kept as given to BOOL", Bool(1), VT_BOOL, S_OK, Bool(1)},
      {"BOOL true to R8 is -1", Bool(VARIANT_TRUE), VT_R8, S_OK, R8(-1)},
      {"error value to R8 fails", err, VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"error value to BSTR fails", err, VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {"null to I4 fails", Make(VT_NULL), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"null to BSTR fails", Make(VT_NULL), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {"I4 to DISPATCH fails", I4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
      {"by-reference VARIANT read through", byrefVariant, VT_BSTR, S_OK, s_725.v},
      {"by-reference I4 read through", byrefI4, VT_R8, S_OK, R8(99)},
      {"to a by-reference type is refused", I4(1), static_cast<VARTYPE>(VT_BYREF | VT_I4), DISP_E_BADVARTYPE, {}},
      {"an unknown type is refused", Make(0x77), VT_I4, DISP_E_BADVARTYPE, {}},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.name);
    VARIANT out;
    // The target must be a valid VARIANT before the call, since its old contents are released when
    // a result is stored.
    VariantInit(&out);
    const HRESULT hr = VariantChangeType(&out, &c.source, c.flags, c.target);
    EXPECT_EQ(hr, c.hr);
    // Either code being a failure ends the row here, so a conversion that wrongly succeeds is also
    // caught by the type check.
    if (hr != S_OK || c.hr != S_OK) {
      EXPECT_EQ(out.vt, VT_EMPTY) << "a failure leaves the target as it was";
      continue;
    }
    // Stops the test before the switch reads a union field that was not the one written.
    ASSERT_EQ(out.vt, c.target);
    switch (c.target) {
      case VT_BSTR: EXPECT_EQ(Bstr(out), Bstr(c.expected)); break;
      case VT_R8: EXPECT_EQ(out.dblVal, c.expected.dblVal); break;
      case VT_R4: EXPECT_EQ(out.fltVal, c.expected.fltVal); break;
      case VT_I8: EXPECT_EQ(out.llVal, c.expected.llVal); break;
      // I2 and BOOL fill only 16 bits of the union and the rest is not set, so just the low half
      // is compared. The I4 and INT values expected in the table are small enough for that.
      default: EXPECT_EQ(out.lVal & 0xffff, c.expected.lVal & 0xffff) << "value bits"; break;
    }
    VariantClear(&out);
  }
}

TEST(VariantChangeType, InPlaceAndLocaleIndependent) {
  // A comma-decimal locale must not change the text forms.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because the next setlocale call may overwrite the text behind the
  // returned pointer.
  const std::string saved = old != nullptr ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

  Text t(L"12.5");
  EXPECT_EQ(VariantChangeType(&t.v, &t.v, 0, VT_R8), S_OK);  // frees the text it replaced
  EXPECT_EQ(t.v.vt, VT_R8);
  EXPECT_EQ(t.v.dblVal, 12.5);
  // Back to text under the same locale: formatting that followed it would give 12,5 instead of
  // 12.5.
  EXPECT_EQ(VariantChangeType(&t.v, &t.v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Bstr(t.v), L"12.5");
  // A failure leaves the value in place.
  Text bad(L"x");
  EXPECT_EQ(VariantChangeType(&bad.v, &bad.v, 0, VT_R8), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Bstr(bad.v), L"x");

  // The locale belongs to the whole process, so later tests would inherit it. The checks above are
  // EXPECTs, which carry on after a failure, so this line is still reached.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Variant, CopyIsDeepAndClearFrees) {
  Text t(L"abc");
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &t.v), S_OK);
  // Different pointers show that each VARIANT has its own string and can be cleared without
  // harming the other.
  EXPECT_NE(copy.bstrVal, t.v.bstrVal);
  EXPECT_EQ(Bstr(copy), L"abc");
  // Copying over a value frees the old one (the sanitizer run checks).
  ASSERT_EQ(VariantCopy(&copy, &t.v), S_OK);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);

  VARIANT ref = Make(VT_BYREF | VT_VARIANT);
  // A by-reference VARIANT does not own what it points to, so ref is never cleared and the text
  // stays with t.
  ref.pvarVal = &t.v;
  VARIANT value;
  VariantInit(&value);
  ASSERT_EQ(VariantCopyInd(&value, &ref), S_OK);
  EXPECT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(Bstr(value), L"abc");
  // In place, a value that is no reference stays as it is (and keeps its text).
  const BSTR held = value.bstrVal;
  ASSERT_EQ(VariantCopyInd(&value, &value), S_OK);
  // The same pointer as before shows that the string was neither freed nor allocated anew.
  EXPECT_EQ(value.bstrVal, held);
  VariantClear(&value);
}

TEST(BstrT, TextsCompareAndJoin) {
  _bstr_t empty;
  // A default _bstr_t tests as having no string, yet it has length 0 and compares equal to empty
  // text.
  EXPECT_TRUE(!empty);
  EXPECT_EQ(empty.length(), 0u);
  EXPECT_TRUE(empty == L"");
  _bstr_t a(L"ab");
  _bstr_t b = a;  // a copy of the text, not of the pointer
  EXPECT_NE(a.GetBSTR(), b.GetBSTR());
  // Appending changes b alone; a stays "ab", which the next comparisons rely on.
  b += L"c";
  EXPECT_TRUE(b == L"abc");
  EXPECT_TRUE(a < b);
  EXPECT_TRUE((a + _bstr_t(L"!")) == L"ab!");
  EXPECT_TRUE(_bstr_t("中文") == L"中文");
  // Texts go to CString the usual ways.
  const CString fromBstr(b);
  EXPECT_STREQ(fromBstr, L"abc");
  CString assigned;
  // The temporary _bstr_t lives to the end of this statement, long enough for CString to copy the
  // text out of it.
  assigned = static_cast<const wchar_t*>(_bstr_t(_variant_t(2.5)));
  EXPECT_STREQ(assigned, L"2.5");
  BSTR raw = b.Detach();
  EXPECT_TRUE(!b);
  // Detach gave up ownership of raw. Passing false takes the string over without a copy, so owner
  // frees it; with true, raw itself would leak.
  _bstr_t owner(raw, false);
  EXPECT_STREQ(static_cast<const wchar_t*>(owner), L"abc");
}

TEST(VariantT, TypesChosenByConstructorAndConversionsRaise) {
  struct Case {
    const char* name;
    _variant_t value;
    VARTYPE vt;
  };
  // The C++ type of the argument picks the tag, so 1 and 1L differ: int becomes VT_INT and long
  // becomes VT_I4.
  const Case cases[] = {
      {"short", _variant_t(static_cast<short>(1)), VT_I2},   {"int", _variant_t(1), VT_INT},
      {"long", _variant_t(1L), VT_I4},                       {"long long", _variant_t(1LL), VT_I8},
      {"double", _variant_t(1.5), VT_R8},                    {"float", _variant_t(1.5f), VT_R4},
      {"bool", _variant_t(true), VT_BOOL},                   {"text", _variant_t(L"x"), VT_BSTR},
      {"error", _variant_t(5L, VT_ERROR), VT_ERROR},         {"int as VT_I4", _variant_t(1, VT_I4), VT_I4},
      {"missing", vtMissing, VT_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.vt, c.vt);
  }
  EXPECT_EQ(_variant_t(true).boolVal, VARIANT_TRUE);
  // An integer made VT_BOOL is passed as given, cut to 16 bits.
  EXPECT_EQ(_variant_t(1, VT_BOOL).boolVal, 1);
  // 65536 is 0x10000, whose low 16 bits are all zero, so a nonzero integer ends up false.
  EXPECT_EQ(_variant_t(65536, VT_BOOL).boolVal, 0);
  EXPECT_EQ(_variant_t(static_cast<short>(-1), VT_BOOL).boolVal, VARIANT_TRUE);
  EXPECT_EQ(vtMissing.scode, DISP_E_PARAMNOTFOUND);

  const _variant_t text(L"12.5");
  EXPECT_EQ(static_cast<double>(text), 12.5);
  EXPECT_EQ(static_cast<long>(text), 12);
  EXPECT_TRUE(_bstr_t(_variant_t(12.5)) == L"12.5");
  try {
    static_cast<void>(static_cast<double>(_variant_t(L"abc")));
    // Reached only if the conversion did not throw; without it a silent success would pass.
    FAIL() << "no error raised";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
  }
  try {
    static_cast<void>(static_cast<short>(_variant_t(40000.0)));
    FAIL() << "no error raised";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), DISP_E_OVERFLOW);
  }
  try {
    // A VT_I4 holds 32 bits, so 2^40 in a 64-bit long has to raise an overflow instead of being
    // cut.
    _variant_t tooWide(static_cast<long>(1) << 40);
    FAIL() << "no error raised";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), DISP_E_OVERFLOW);
  }

  _variant_t v(L"abc");
  _variant_t moved(std::move(v));
  EXPECT_EQ(v.vt, VT_EMPTY);  // NOLINT: the moved-from state is defined
  v = 3.0;
  EXPECT_EQ(v.vt, VT_R8);
  v = moved;
  EXPECT_TRUE(_bstr_t(v) == L"abc");
  const _variant_t yes(L"True");
  // Converts from yes, not from v's own "abc", which has no BOOL form, and replaces the text v
  // held.
  v.ChangeType(VT_BOOL, &yes);
  EXPECT_EQ(v.boolVal, VARIANT_TRUE);
}

TEST(ComError, CodesAndMessages) {
  const _com_error pointer(E_POINTER);
  EXPECT_EQ(pointer.Error(), E_POINTER);
  EXPECT_STREQ(pointer.ErrorMessage(), L"Invalid pointer");
  EXPECT_TRUE(!pointer.Description());
  const _com_error described(static_cast<HRESULT>(0x800A03ECL), L"Cannot open", L"Excel");
  EXPECT_TRUE(described.Description() == L"Cannot open");
  EXPECT_TRUE(described.Source() == L"Excel");
  // This code has no message text of its own, so the hex form is used. The description given to
  // the constructor stays separate from it.
  EXPECT_STREQ(described.ErrorMessage(), L"Unknown error 0x800A03EC");
  // The wCode is packed into an HRESULT and must come back unchanged; such codes also get their
  // own message form.
  EXPECT_EQ(_com_error(_com_error::WCodeToHRESULT(7)).WCode(), 7);
  EXPECT_STREQ(_com_error(_com_error::WCodeToHRESULT(7)).ErrorMessage(), L"IDispatch error #7");
}

TEST(Guid, TextsRoundTrip) {
  GUID g;
  ASSERT_TRUE(zeqx::ParseGuid(L"{000208d5-0000-0000-c000-000000000046}", &g));
  EXPECT_EQ(g.Data1, 0x000208D5u);
  EXPECT_EQ(g.Data4[0], 0xC0);
  // Lower-case digits are accepted on input, but the output is always upper case.
  EXPECT_EQ(zeqx::FormatGuid(g), L"{000208D5-0000-0000-C000-000000000046}");
  wchar_t buffer[39];
  // The text has 38 characters (32 digits, 4 hyphens, 2 braces) and needs one more for the
  // terminator, so 38 is too small and returns 0.
  EXPECT_EQ(StringFromGUID2(g, buffer, 38), 0);
  EXPECT_EQ(StringFromGUID2(g, buffer, 39), 39);
  // In order: empty, no braces, a digit short, a digit too many, text after the brace, a wrong
  // separator, and an x among the digits.
  for (const wchar_t* bad : {L"", L"000208D5-0000-0000-C000-000000000046", L"{000208D5-0000-0000-C000-00000000004}",
                             L"{000208D5-0000-0000-C000-0000000000466}", L"{000208D5-0000-0000-C000-000000000046}x",
                             L"{000208D5_0000-0000-C000-000000000046}", L"{00020xD5-0000-0000-C000-000000000046}"}) {
    EXPECT_FALSE(zeqx::ParseGuid(bad, &g)) << std::wstring(bad).size();
  }
  EXPECT_EQ(IIDFromString(L"nope", &g), E_INVALIDARG);
}

}  // namespace

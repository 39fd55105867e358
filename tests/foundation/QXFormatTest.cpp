// QX::ftoa, ftoaEx, itoa and CreateFormatStr against the documented table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/QXFormat.h"

namespace {

// One row for both ftoa and ftoaEx: the number, the count of decimals asked for and the text
// wanted.
struct Case {
  double value;
  int n;
  const wchar_t* expected;
};

// 2.675 and 1.005 have no exact double and are held slightly below the half, so printf would give
// 2.67 and 1.00, while the table wants 2.68 and 1.01. A negative number that rounds to zero keeps
// its minus sign, but -0.0 itself loses it. A count of 10 still gives six decimals, and a negative
// count gives an empty text.
TEST(QXFormat, FtoaRoundsHalfAwayFromZero) {
  const Case cases[] = {
      {2.5, 0, L"3"},          {-2.5, 0, L"-3"},       {1.5, 0, L"2"},
      {0.5, 0, L"1"},          {-0.5, 0, L"-1"},       {0.3, 0, L"0"},
      {0.125, 2, L"0.13"},     {2.675, 2, L"2.68"},    {99.995, 2, L"100.00"},
      {1.005, 2, L"1.01"},     {0.1249996, 2, L"0.13"}, {123.456, 1, L"123.5"},
      {-123.456, 1, L"-123.5"}, {0.0, 3, L"0.000"},    {-0.0, 2, L"0.00"},
      {-0.001, 2, L"-0.00"},   {-0.3, 0, L"-0"},       {3.14159, 10, L"3.141590"},
      {3.14159, -1, L""},
      // n = 6 rounds once, like every smaller n.
      {1.0, 6, L"1.000000"},   {0.25, 6, L"0.250000"}, {0.0078125, 6, L"0.007813"},
      {-0.0078125, 6, L"-0.007813"}, {1.2345674, 6, L"1.234567"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(QX::ftoa(c.value, c.n), c.expected) << c.value << " n=" << c.n;
}

TEST(QXFormat, FtoaGivesDefinedTextOutsideTheDoubleRange) {
  // Ten to the power 400 is beyond the largest double, about 1.8e308, and the text falls back to
  // six decimals.
  EXPECT_STREQ(QX::ftoa(2.5, 400), L"2.500000");   // the scale overflows
  EXPECT_STREQ(QX::ftoa(std::numeric_limits<double>::infinity(), 2), L"inf");
  EXPECT_STREQ(QX::ftoa(-std::numeric_limits<double>::infinity(), 0), L"-inf");
  // Text after "nan" is allowed, a sign before it is not.
  EXPECT_EQ(CString(QX::ftoa(std::nan(""), 2)).Find(L"nan"), 0);
}

// Zeros go from the end of the decimals, then a point left bare, so 3.00 becomes 3. Zeros before
// the point stay, as in 100.
TEST(QXFormat, FtoaExTrimsZerosAndPoint) {
  const Case cases[] = {
      {3.10, 2, L"3.1"}, {3.0, 2, L"3"},          {0.0, 2, L"0"},    {3.14159, 2, L"3.14"},
      {-0.001, 2, L"-0"}, {100.0, 0, L"100"},     {3.14159, 10, L"3.14159"}, {1.5, -3, L""},
      // Counts past what any format buffer holds still give the exact text.
      {0.1, 123456789, L"0.1000000000000000055511151231257827021181583404541015625"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(QX::ftoaEx(c.value, c.n), c.expected) << c.value << " n=" << c.n;
}

TEST(QXFormat, ItoaAndCreateFormatStr) {
  EXPECT_STREQ(QX::itoa(-42), L"-42");
  EXPECT_STREQ(QX::itoa(0), L"0");
  EXPECT_STREQ(QX::CreateFormatStr(L"%d-%s", 7, L"ab"), L"7-ab");
  // 511 characters and a terminator fill 512 units exactly, 512 need one more, and 5000 is far
  // past both.
  for (int length : {511, 512, 5000}) {
    const CString text(L'x', length);
    EXPECT_EQ(QX::CreateFormatStr(L"%s", text.GetString()).GetLength(), length);
  }
}

}  // namespace

// Typed input and the text a number shows under a number format.
#include <gtest/gtest.h>

#include "servers/excel/CellText.h"
#include "servers/excel/Worksheet.h"

namespace zeqx::excel {
namespace {

// Checks the two directions between text and cell values: ReadTyped sorts typed text into number,
// boolean, formula, text or empty, while FormatNumber and DisplayText turn values back into what a
// cell shows. DisplayText adds the cell's kind to the choice and takes a null cell as empty. The
// tables hold the edge cases, so a change in rounding or parsing shows up as a single failing row.
TEST(ReadTyped, ReadsLikeTypedInput) {
  // Blanks around a number are dropped, but anything else left over makes the whole input text, as
  // in 12abc. So does 1e999, which is too large for a double, and a lone "=".
  struct Case {
    const char* text;
    TypedValue::Kind kind;
    double number;
  } cases[] = {
      {"12.5", TypedValue::Number, 12.5},    {" -3e2 ", TypedValue::Number, -300},
      {"+.5", TypedValue::Number, 0.5},      {"TRUE", TypedValue::Boolean, 1},
      {"false", TypedValue::Boolean, 0},     {"=A1+1", TypedValue::Formula, 0},
      {"", TypedValue::Empty, 0},            {"12,5", TypedValue::Text, 0},
      {"0x10", TypedValue::Text, 0},         {"inf", TypedValue::Text, 0},
      {"1e999", TypedValue::Text, 0},        {"12abc", TypedValue::Text, 0},
      {"=", TypedValue::Text, 0},            {"文字", TypedValue::Text, 0},
  };
  for (const Case& c : cases) {
    const TypedValue v = ReadTyped(c.text);
    EXPECT_EQ(v.kind, c.kind) << c.text;
    if (c.kind == TypedValue::Number || c.kind == TypedValue::Boolean) {
      EXPECT_EQ(v.number, c.number) << c.text;
    }
  }
}

TEST(FormatNumber, GeneralShowsElevenCharacters) {
  // Eleven characters is the limit: 12345678901 just fits, while 123456789012 has twelve and
  // becomes 1.23457E+11, which is eleven again. The decimal point counts as well, so 1/3 keeps
  // nine threes.
  struct Case {
    double value;
    const char* shown;
  } cases[] = {
      {0, "0"},
      {42, "42"},
      {-42.5, "-42.5"},
      {1.0 / 3, "0.333333333"},
      {2.0 / 3, "0.666666667"},
      {12345678901, "12345678901"},
      {123456789012, "1.23457E+11"},
      {1234.56789012345, "1234.56789"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1e-20, "1E-20"},
      {-1.5e300, "-1.5E+300"},
      {0.1 + 0.2, "0.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, "General"), c.shown) << c.value;
}

TEST(FormatNumber, UsualCodes) {
  // Halves round away from zero, so 2.5 shows 3 and -2.5 shows -3. The double nearest 1.005 lies
  // slightly below it, yet 1.01 is expected. A result that rounds to zero loses its minus sign,
  // and 9.999 rounds up to 10.00, which moves the exponent to give 1.00E+01.
  struct Case {
    double value;
    const char* format;
    const char* shown;
  } cases[] = {
      {3.14159, "0", "3"},
      {2.5, "0", "3"},
      {1.005, "0.00", "1.01"},
      {-2.5, "0", "-3"},
      {3.14159, "0.00", "3.14"},
      {-3.14159, "0.00", "-3.14"},
      {-0.001, "0.00", "0.00"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {12, "#,##0.00", "12.00"},
      {0.256, "0%", "26%"},
      {0.256, "0.0%", "25.6%"},
      {12345, "0.00E+00", "1.23E+04"},
      {0.000123, "0.00E+00", "1.23E-04"},
      {9.999, "0.00E+00", "1.00E+01"},
      {12.3, "0.", "12."},
      {12.7, "0.", "13."},
      {5, "0.000", "5.000"},
      {5, "@", "5"},
      {7, "\"No. \"0", "No. 7"},
      {-7, "0;(0)", "(7)"},
      {0, "0;(0);\"zero\"", "zero"},
      {0.5, "#.##", ".5"},
      {1234, "[Red]#,##0", "1,234"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.shown) << c.value << " " << c.format;
}

TEST(DisplayText, ShowsEachKind) {
  Cell text;
  text.kind = Kind::Text;
  text.text = "abc";
  Cell boolean;
  boolean.kind = Kind::Boolean;
  boolean.number = 1;
  Cell number;
  number.kind = Kind::Number;
  number.number = 2.345;
  EXPECT_EQ(DisplayText(nullptr, "General"), "");
  EXPECT_EQ(DisplayText(&text, "0.00"), "abc");
  // In a format with @ the cell's text takes its place and quoted parts are copied, whereas the
  // purely numeric format above leaves text as it is.
  EXPECT_EQ(DisplayText(&text, "\"<\"@\">\""), "<abc>");
  EXPECT_EQ(DisplayText(&boolean, "General"), "TRUE");
  EXPECT_EQ(DisplayText(&number, "0.0"), "2.3");
}

}  // namespace
}  // namespace zeqx::excel

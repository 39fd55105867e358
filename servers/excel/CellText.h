// Cell values as people type and read them: typed input read in the C
// locale, and a value shown under a number format (General and the usual
// codes) as Range.Text shows it. Column widths never clip: no "####".
#pragma once

#include <string>
#include <string_view>

namespace zeqx::excel {

struct Cell;

struct TypedValue {
  enum Kind { Empty, Number, Boolean, Text, Formula } kind;
  double number = 0;
};

// "12.5" and " -3e2 " are numbers, "TRUE"/"false" booleans (case ignored),
// "=..." a formula, "" empty; anything else is text.
TypedValue ReadTyped(std::string_view text);

// strtod in the C locale, whatever the process's locale is; 0 for no number.
double ReadCNumber(const std::string& text);

// A number under an Excel number format: "General", "0", "0.00", "#,##0.00",
// "0%", "0.00E+00", "0." (a trailing point), literals in quotes or after a
// backslash, up to four sections separated by ';'.
std::string FormatNumber(double value, std::string_view format);

// General: up to 11 characters besides the sign; scientific (up to five
// decimals of mantissa) when the number is below 0.0001 or does not fit.
std::string FormatGeneral(double value);

// What Range.Text shows for a cell (NULL: an empty cell).
std::string DisplayText(const Cell* cell, std::string_view format);

}  // namespace zeqx::excel

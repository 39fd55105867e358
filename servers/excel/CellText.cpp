// Reading typed input and showing numbers under Excel's number formats.
#include "servers/excel/CellText.h"

#include <cctype>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

#include "servers/excel/Worksheet.h"

namespace zeqx::excel {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A plain decimal number: sign, digits with at most one point, an exponent.
// Hex, "inf" and "nan", which strtod also takes, are text to Excel.
bool IsDecimal(std::string_view s) {
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++digits;
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++exp;
    if (exp == 0) return false;
  }
  return i == s.size();
}

std::string Printf(const char* format, int precision, double value) {
  char buf[400];
  std::snprintf(buf, sizeof buf, format, precision, value);
  return buf;
}

// "1.50000" -> "1.5", "2.000" -> "2"
std::string StripZeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Scientific(double a, size_t width) {
  for (int precision = 5; precision >= 0; --precision) {
    std::string s = Printf("%.*E", precision, a);
    const size_t e = s.find('E');
    s = StripZeros(s.substr(0, e)) + s.substr(e);
    if (s.size() <= width || precision == 0) return s;
  }
  return {};
}

// One section of a number format, as the parts the number is built from.
struct Section {
  std::string prefix, suffix;  // literal text around the number
  int minInt = 0;              // '0's before the point
  int decimals = 0;            // placeholders after the point
  int minDecimals = 0;         // '0's among them
  bool point = false, thousands = false, scientific = false, expSign = false, date = false;
  int expDigits = 0, percent = 0, intPlaceholders = 0;
  bool any = false;  // any digit placeholder
  bool text = false;  // an '@' seen: what follows is the suffix
};

Section Parse(std::string_view f) {
  Section s;
  bool inExponent = false;
  auto literal = [&](std::string_view text) { (s.any || s.text ? s.suffix : s.prefix) += text; };
  for (size_t i = 0; i < f.size(); ++i) {
    const char ch = f[i];
    if (ch == '"') {
      const size_t end = f.find('"', i + 1);
      literal(f.substr(i + 1, (end == std::string_view::npos ? f.size() : end) - i - 1));
      i = end == std::string_view::npos ? f.size() : end;
    } else if (ch == '\\' && i + 1 < f.size()) {
      literal(f.substr(++i, 1));
    } else if (ch == '[') {
      const size_t end = f.find(']', i);
      i = end == std::string_view::npos ? f.size() : end;
    } else if (ch == '_' && i + 1 < f.size()) {
      literal(" ");
      ++i;
    } else if (ch == '*' && i + 1 < f.size()) {
      ++i;  // a fill character: widths never clip, so nothing to fill
    } else if (ch == '0' || ch == '#' || ch == '?') {
      if (inExponent) {
        ++s.expDigits;
      } else if (s.point) {
        ++s.decimals;
        if (ch != '#') ++s.minDecimals;
      } else {
        ++s.intPlaceholders;
        if (ch != '#') ++s.minInt;
      }
      s.any = true;
    } else if (ch == '.' && !inExponent) {
      s.point = true;
      s.any = true;
    } else if (ch == ',' && s.any && !s.point && i + 1 < f.size() && (f[i + 1] == '0' || f[i + 1] == '#')) {
      s.thousands = true;
    } else if (ch == ',') {
      // a scaling comma after the number: not supported, shown as nothing
    } else if (ch == '%') {
      ++s.percent;
      literal("%");
    } else if ((ch == 'E' || ch == 'e') && s.any && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
      s.scientific = true;
      s.expSign = f[i + 1] == '+';
      inExponent = true;
      ++i;
    } else if (std::strchr("yYmMdDhHsS", ch) != nullptr) {
      s.date = true;
    } else if (ch == '@') {
      s.text = true;
    } else {
      literal(f.substr(i, 1));
    }
  }
  return s;
}

std::string Group(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// a (not negative) with that many decimals, halves rounded up as Excel
// does, which works to 15 significant digits: 2.5 -> 3 and 1.005 -> 1.01
// where printf's binary rounding gives 2 and 1.00.
std::string Fixed(double a, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double scaled = ReadCNumber(Printf("%.*e", 14, a)) * scale;
  if (!(scaled < 1e15)) return Printf("%.*f", decimals, a);
  return Printf("%.*f", decimals, std::round(scaled * (1 + 4 * DBL_EPSILON)) / scale);
}

// The digits of a (not negative) under s: integer part, point, decimals.
std::string Digits(double a, const Section& s) {
  std::string fixed = Fixed(a, s.decimals);
  std::string intPart = fixed.substr(0, fixed.find('.'));
  std::string frac = s.decimals > 0 ? fixed.substr(fixed.find('.') + 1) : std::string();
  while (static_cast<int>(frac.size()) > s.minDecimals && !frac.empty() && frac.back() == '0') frac.pop_back();
  if (intPart == "0" && s.minInt == 0) intPart.clear();
  while (static_cast<int>(intPart.size()) < s.minInt) intPart.insert(intPart.begin(), '0');
  if (s.thousands) intPart = Group(intPart);
  return s.point ? intPart + "." + frac : intPart;
}

std::vector<std::string_view> Sections(std::string_view format) {
  std::vector<std::string_view> out;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '"') quoted = !quoted;
    else if (format[i] == '\\') ++i;
    else if (format[i] == ';' && !quoted) {
      out.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(format.substr(start));
  return out;
}

}  // namespace

double ReadCNumber(const std::string& text) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(text.c_str(), nullptr, c);
}

TypedValue ReadTyped(std::string_view text) {
  if (text.empty()) return {TypedValue::Empty};
  if (text.front() == '=' && text.size() > 1) return {TypedValue::Formula};
  const std::string_view trimmed = Trim(text);
  if (EqualNoCase(trimmed, "TRUE")) return {TypedValue::Boolean, 1};
  if (EqualNoCase(trimmed, "FALSE")) return {TypedValue::Boolean, 0};
  if (IsDecimal(trimmed)) {
    const double value = ReadCNumber(std::string(trimmed));
    if (std::isfinite(value)) return {TypedValue::Number, value};
  }
  return {TypedValue::Text};
}

// Excel's General: at most 11 characters besides the sign; a number that
// does not fit as a decimal, or is below 0.0001, is shown in scientific
// form with up to five decimals of mantissa.
std::string FormatGeneral(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  const double a = std::fabs(value);
  const std::string sign = value < 0 ? "-" : "";
  constexpr size_t kWidth = 11;
  if (a >= 1e-4 && a < 1e11) {
    const int intDigits = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
    const int decimals = std::max(0, static_cast<int>(kWidth) - 1 - intDigits);
    std::string s = StripZeros(Fixed(a, decimals));
    if (s.size() <= kWidth) return sign + s;
  }
  return sign + Scientific(a, kWidth);
}

std::string FormatNumber(double value, std::string_view format) {
  const auto sections = Sections(format);
  std::string_view chosen = sections[0];
  bool minus = value < 0;
  if (value < 0 && sections.size() >= 2) {
    chosen = sections[1];
    minus = false;  // the section shows the sign itself, if at all
  } else if (value == 0 && sections.size() >= 3) {
    chosen = sections[2];
  }
  if (EqualNoCase(Trim(chosen), "General") || Trim(chosen).empty()) return FormatGeneral(value);
  const Section s = Parse(chosen);
  if (s.date) return FormatGeneral(value);  // dates are shown as their serial number
  if (!s.any && s.text) return FormatGeneral(value);  // "@" shows a number as General
  if (!s.any) return (minus ? "-" : "") + s.prefix + s.suffix;
  double a = std::fabs(value) * std::pow(100.0, s.percent);
  std::string number;
  if (s.scientific) {
    int exponent = a == 0 ? 0 : static_cast<int>(std::floor(std::log10(a)));
    const int step = std::max(1, s.intPlaceholders);
    // ##0.0E+0 keeps the exponent a multiple of the integer places.
    if (step > 1) exponent = static_cast<int>(std::floor(static_cast<double>(exponent) / step)) * step;
    double mantissa = a == 0 ? 0 : a / std::pow(10.0, exponent);
    std::string digits = Digits(mantissa, s);
    if (a != 0 && std::stod(digits.empty() || digits == "." ? "0" : digits) >= std::pow(10.0, step)) {
      exponent += step;  // rounding carried into a new digit: 9.999 -> 1.00E+01
      digits = Digits(a / std::pow(10.0, exponent), s);
    }
    std::string exp = std::to_string(std::abs(exponent));
    if (static_cast<int>(exp.size()) < s.expDigits) exp.insert(0, static_cast<size_t>(s.expDigits) - exp.size(), '0');
    number = digits + "E" + (exponent < 0 ? "-" : (s.expSign ? "+" : "")) + exp;
  } else {
    number = Digits(a, s);
    if (minus && number.find_first_not_of("0.,") == std::string::npos) minus = false;  // -0.001 under "0.00"
  }
  return (minus ? "-" : "") + s.prefix + number + s.suffix;
}

std::string DisplayText(const Cell* cell, std::string_view format) {
  if (!cell) return {};
  switch (cell->kind) {
    case Kind::Empty: return {};
    case Kind::Boolean: return cell->number != 0 ? "TRUE" : "FALSE";
    case Kind::Number: return FormatNumber(cell->number, format);
    case Kind::Text: {
      // The text section is the fourth, or a lone section with '@'.
      const auto sections = Sections(format);
      std::string_view textSection = sections.size() >= 4 ? sections[3] : sections[0];
      const size_t at = textSection.find('@');
      if (at == std::string_view::npos) return cell->text;
      const Section around = Parse(textSection);
      return around.prefix + cell->text + around.suffix;
    }
  }
  return {};
}

}  // namespace zeqx::excel

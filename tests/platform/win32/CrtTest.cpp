// The C runtime's wide helpers: bounded formatting that always terminates,
// number reading, renaming and case-blind comparison.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <locale.h>
#include <cwchar>

#include "platform/base/TextCodec.h"
#include "platform/mfc/CString.h"
#include "platform/win32/Crt.h"
#include "support/TestSupport.h"

namespace {

TEST(Crt, SnwprintfFitsOrTruncatesWithTerminator) {
  wchar_t buffer[8];
  EXPECT_EQ(_snwprintf(buffer, 8, L"%s=%d", L"ab", 12), 5);
  EXPECT_STREQ(buffer, L"ab=12");
  EXPECT_EQ(_snwprintf(buffer, 8, L"%s", L"abcdefgh"), -1);  // 8 characters need 9
  EXPECT_STREQ(buffer, L"abcdefg");
  EXPECT_EQ(_snwprintf(buffer, 8, L"%s", L"abcdefg"), 7);
  EXPECT_EQ(_snwprintf(buffer, 1, L"x"), -1);
  EXPECT_STREQ(buffer, L"");
}

// An argument that is not text never empties the whole result: bytes that
// are not UTF-8 (Latin-1 from an old file) and values that are no character
// show as U+FFFD, and the rest of the format is kept.
TEST(Crt, FormatConvertsWhatItCanAndNeverEmptiesTheResult) {
  struct {
    CString formatted;
    const wchar_t* expected;
  } cases[] = {
      {[] { CString s; s.Format(L"<%S>|%d", "caf\xe9", 7); return s; }(), L"<caf\xfffd>|7"},
      {[] { CString s; s.Format(L"%c|%c", static_cast<wint_t>(0x110000), static_cast<wint_t>(0xD800)); return s; }(),
       L"\xfffd|\xfffd"},
      {[] { CString s(L"a"); s.AppendFormat(L"%hs%C", "\xff", '\x80'); return s; }(), L"a\xfffd\xfffd"},
      {[] { CString s; s.Format(L"%.3S|%5.2s|%-3c|", "abcdef", L"xyz", L'q'); return s; }(), L"abc|   xy|q  |"},
      {[] { CString s; s.Format(L"%*d|%-*d|%.*f", 4, 7, 3, 8, 1, 2.25); return s; }(), L"   7|8  |2.2"},
      {[] { CString s; s.Format(L"%S|%s", static_cast<const char*>(nullptr), static_cast<const wchar_t*>(nullptr)); return s; }(),
       L"(null)|(null)"},
      {[] { CString s; s.Format(L"%I64u|%Iu|%lld|%hd|%hhu|%#x|%+.1e", ~0ULL, size_t{5}, -1LL, 70000, 258, 255, 1250.0); return s; }(),
       L"18446744073709551615|5|-1|4464|2|0xff|+1.2e+03"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.formatted, c.expected);
}

// A format from outside cannot store through a pointer, and a width from
// outside cannot make the result unbounded: it fails at the bound instead.
TEST(Crt, FormatRefusesStoresAndUnboundedResults) {
  int stored = 42;
  CString s;
  s.Format(L"ab%ncd", &stored);
  EXPECT_STREQ(s, L"abcd");
  EXPECT_EQ(stored, 42);

  std::wstring out = L"old";
  auto format = [&out](const wchar_t* f, ...) {
    va_list args;
    va_start(args, f);
    const bool ok = zeqx::FormatWide(out, f, args);
    va_end(args);
    return ok;
  };
  EXPECT_FALSE(format(L"%*d", 1 << 30, 1));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(format(L"%.*s", 1 << 30, L"x"));  // a precision only cuts
  EXPECT_EQ(out, L"x");
  wchar_t buffer[4];
  EXPECT_EQ(_snwprintf(buffer, 4, L"%2147483647d", 1), -1);
  EXPECT_STREQ(buffer, L"");
}

TEST(Crt, NumberReading) {
  struct {
    const wchar_t* text;
    int i;
    double d;
  } cases[] = {
      {L"  -12abc", -12, -12.0}, {L"abc", 0, 0.0},      {L"", 0, 0.0},          {L"+7", 7, 7.0},
      {L"2.5e3x", 2, 2500.0},    {L"\t0.0000004", 0, 4e-7}, {L"99999999999", 2147483647, 99999999999.0},
      {L"-99999999999", -2147483647 - 1, -99999999999.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_wtoi(c.text), c.i) << c.text;
    EXPECT_DOUBLE_EQ(_wtof(c.text), c.d) << c.text;
  }
  EXPECT_EQ(_wtoi(nullptr), 0);
}

// A host that switches to a decimal-comma locale still writes and reads
// numbers with a point, so a stored "%f" reads back through _wtof.
TEST(Crt, NumbersIgnoreTheHostsLocale) {
  zeqx_test::TempDir locales;
  const std::string build = "localedef -i de_DE -f UTF-8 " + zeqx_test::ShellQuote(locales.file("de_DE.UTF-8")) +
                            " >/dev/null 2>&1";
  if (zeqx_test::Run(build) != 0) GTEST_SKIP() << "localedef cannot build de_DE here";
  zeqx_test::ScopedEnv path("LOCPATH", locales.path().c_str());
  // The thread's locale stands for the host's: setlocale would do the same
  // to every thread, and glibc keeps part of a global locale forever.
  locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  ASSERT_NE(comma, static_cast<locale_t>(0));
  const locale_t previous = uselocale(comma);
  wchar_t buffer[32];
  _snwprintf(buffer, 32, L"%f", 2.5);
  CString formatted;
  formatted.Format(L"%.2f", 0.25);
  const double read = _wtof(L"2.5");
  wchar_t native[32];
  std::swprintf(native, 32, L"%.1f", 0.5);
  uselocale(previous);
  freelocale(comma);
  EXPECT_STREQ(native, L"0,5");  // the locale is really in force
  EXPECT_STREQ(buffer, L"2.500000");
  EXPECT_STREQ(formatted, L"0.25");
  EXPECT_DOUBLE_EQ(read, 2.5);
}

TEST(Crt, RenameNeverReplacesAnExistingName) {
  zeqx_test::TempDir dir;
  const std::string from = dir.file("from.txt"), to = dir.file("to.txt");
  zeqx_test::WriteFile(from, "moved");
  zeqx_test::WriteFile(to, "kept");
  const std::wstring wideFrom = zeqx::Utf8ToWide(from), wideTo = zeqx::Utf8ToWide(to);
  EXPECT_EQ(_wrename(wideFrom.c_str(), wideTo.c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(zeqx_test::ReadFile(to), "kept");
  EXPECT_EQ(_wremove(wideTo.c_str()), 0);
  EXPECT_EQ(_wrename(wideFrom.c_str(), wideTo.c_str()), 0);
  EXPECT_EQ(zeqx_test::ReadFile(to), "moved");
  EXPECT_FALSE(zeqx_test::FileExists(from));
  EXPECT_EQ(_wrename(wideFrom.c_str(), wideTo.c_str()), -1);  // nothing to move any more
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_wrename(nullptr, wideTo.c_str()), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST(Crt, CaseBlindComparison) {
  EXPECT_EQ(_wcsicmp(L"ProductIdentity", L"PRODUCTIDENTITY"), 0);
  EXPECT_EQ(_wcsicmp(L"Ωmega", L"ωMEGA"), 0);
  EXPECT_LT(_wcsicmp(L"abc", L"ABD"), 0);
  EXPECT_EQ(_wcsnicmp(L"abcX", L"ABCy", 3), 0);
}

}  // namespace

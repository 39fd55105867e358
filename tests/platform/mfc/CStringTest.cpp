// CString: MFC's clamping rules, buffers, searching, trimming, case and
// formatting with the Windows wide-printf rules.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/mfc/Collections.h"
#include "platform/mfc/CString.h"

namespace {

// Checks CString and the collection classes by feeding them literals and comparing texts,
// positions and counts. The tests share no objects, but several edit one string or map step by
// step, so there a line depends on the lines before it. Here the parts are cut from six
// characters: a negative count gives an empty text, a negative start counts as 0, and a count or
// start past the end is clamped. A null pointer makes an empty string.
TEST(CString, PartsClampLikeMfc) {
  const CString s(L"abcdef");
  EXPECT_STREQ(s.Left(2), L"ab");
  EXPECT_STREQ(s.Left(-1), L"");
  EXPECT_STREQ(s.Left(99), L"abcdef");
  EXPECT_STREQ(s.Mid(4), L"ef");
  EXPECT_STREQ(s.Mid(-3, 2), L"ab");
  EXPECT_STREQ(s.Mid(4, 10), L"ef");
  EXPECT_STREQ(s.Mid(10, 2), L"");
  EXPECT_STREQ(s.Right(2), L"ef");
  EXPECT_STREQ(s.Right(99), L"abcdef");
  EXPECT_STREQ(CString(static_cast<const wchar_t*>(nullptr)), L"");
}

TEST(CString, SearchAndEdit) {
  CString s(L"a\\b\\c");
  EXPECT_EQ(s.Find(L'\\'), 1);
  // The search starts at index 2 and so passes over the backslash at 1, but the result still
  // counts from the start of the string.
  EXPECT_EQ(s.Find(L'\\', 2), 3);
  EXPECT_EQ(s.Find(L"b\\"), 2);
  EXPECT_EQ(s.Find(L"x"), -1);
  EXPECT_EQ(s.Find(L"a", 99), -1);
  EXPECT_EQ(s.ReverseFind(L'\\'), 3);
  EXPECT_EQ(s.ReverseFind(L'x'), -1);
  EXPECT_EQ(s.Replace(L"\\", L"//"), 2);
  EXPECT_STREQ(s, L"a//b//c");
  EXPECT_EQ(s.Remove(L'/'), 4);
  // Insert and Delete answer the new length: "abc" becomes "aXYbc" with 5, then "abc" again with
  // 3. Replace and Remove above answer how many places they changed.
  EXPECT_EQ(s.Insert(1, L"XY"), 5);
  EXPECT_EQ(s.Delete(1, 2), 3);
  EXPECT_STREQ(s, L"abc");
}

TEST(CString, Trimming) {
  EXPECT_STREQ(CString(L" \t x y \n").Trim(), L"x y");
  EXPECT_STREQ(CString(L"\\\\a\\b\\\\").TrimLeft(L'\\'), L"a\\b\\\\");
  // The argument is a set of characters, not a suffix: the backslash goes, then the space before
  // it, and "b" stops the trimming.
  EXPECT_STREQ(CString(L"\\ a b \\").TrimRight(L"\\ "), L"\\ a b");
  EXPECT_STREQ(CString(L"\x3000ideographic\x3000").Trim(), L"ideographic");
}

TEST(CString, CaseMappingIsFullUnicodeWhateverTheGlobalLocale) {
  std::setlocale(LC_ALL, "C");
  EXPECT_STREQ(CString(L"straße äöü ǆ").MakeUpper(), L"STRAßE ÄÖÜ Ǆ");  // one character maps to one
  EXPECT_STREQ(CString(L"ÀÉÎ Σ").MakeLower(), L"àéî σ");
  EXPECT_EQ(CString(L"Boot").CompareNoCase(L"BOOT"), 0);
  EXPECT_EQ(CString(L"Äpfel").CompareNoCase(L"äPFEL"), 0);
  EXPECT_LT(CString(L"a").CompareNoCase(L"B"), 0);
  // Compare goes by character codes, where "B" (0x42) comes before "a" (0x61), the reverse of the
  // case-blind order above.
  EXPECT_LT(CString(L"B").Compare(L"a"), 0);
}

TEST(CString, BuffersKeepLengthsRight) {
  CString s(L"abc");
  wchar_t* p = s.GetBuffer(10);
  p[3] = L'd';
  // The "d" has overwritten the old terminator, and ReleaseBuffer without a length finds the end
  // by the terminator, so a new one must be written first.
  p[4] = L'\0';
  s.ReleaseBuffer();
  EXPECT_STREQ(s, L"abcd");
  EXPECT_EQ(s.GetLength(), 4);
  p = s.GetBuffer(10);
  s.ReleaseBuffer(2);
  EXPECT_STREQ(s, L"ab");
}

TEST(CString, FormatUsesWindowsWideRules) {
  // In a wide format %s takes wide text and %S narrow text. 2.25 lies exactly between two
  // one-digit results and goes to the even one, 2.2, which %5.1f pads to five places.
  struct {
    CString result;
    CString expected;
  } cases[] = {
      {[] { CString s; s.Format(L"%s|%c|%S|%d", L"wide", L'W', "narrow", -3); return s; }(), L"wide|W|narrow|-3"},
      {[] { CString s; s.Format(L"%5.1f|%-4s|%%|%I64d", 2.25, L"ab", 1LL << 40); return s; }(), L"  2.2|ab  |%|1099511627776"},
      {[] { CString s; s.Format(L"%ls|%hs|%ws", L"l", "h", L"w"); return s; }(), L"l|h|w"},
      {[] { CString s; s.Format(L"%s", CString(L'z', 3000).GetString()); return s; }(), CString(L'z', 3000)},
  };
  for (auto& c : cases) EXPECT_STREQ(c.result, c.expected);
  CString s(L"x");
  s.AppendFormat(L"=%d", 5);
  EXPECT_STREQ(s, L"x=5");
}

TEST(CString, Operators) {
  CString a(L"ab");
  a += L'c';
  a += L"de";
  a += CString(L"f");
  EXPECT_TRUE(a == L"abcdef");
  EXPECT_TRUE(L"abcdef" == a);
  EXPECT_TRUE(a != CString(L"x"));
  EXPECT_STREQ(L"<" + a + L'>', L"<abcdef>");
  EXPECT_EQ(a[1], L'b');
}

TEST(Collections, ArrayAndMaps) {
  CStringArray names;
  EXPECT_EQ(names.Add(L"one"), 0);
  EXPECT_EQ(names.Add(CString(L"two")), 1);
  EXPECT_STREQ(names.GetAt(1), L"two");
  names.RemoveAt(0);
  EXPECT_EQ(names.GetSize(), 1);

  CMapStringToString map(10);
  map.SetAt(L"Key", L"v1");
  map.SetAt(L"key", L"v2");  // keys are exact
  // The index operator adds the absent key before the assignment fills it, so the map then holds
  // three keys.
  map[L"other"] = L"v3";
  CString value;
  EXPECT_TRUE(map.Lookup(L"Key", value));
  EXPECT_STREQ(value, L"v1");
  EXPECT_EQ(map.GetCount(), 3);
  EXPECT_TRUE(map.RemoveKey(L"Key"));
  EXPECT_FALSE(map.RemoveKey(L"Key"));
  EXPECT_TRUE(map.Lookup(L"other", value));
  EXPECT_STREQ(value, L"v3");

  int seen = 0;
  CString key;
  // GetNextAssoc reads the entry at pos and moves pos on, to null after the last one; two entries
  // are left since "Key" was removed.
  for (POSITION pos = map.GetStartPosition(); pos != nullptr; ++seen) map.GetNextAssoc(pos, key, value);
  EXPECT_EQ(seen, 2);

  CMapStringToPtr ptrs;
  int target = 0;
  ptrs.SetAt(L"p", &target);
  void* found = nullptr;
  EXPECT_TRUE(ptrs.Lookup(L"p", found));
  EXPECT_EQ(found, &target);
  // The map holds a bare address: target is a local variable, so emptying the map must not free
  // it.
  ptrs.RemoveAll();
  EXPECT_EQ(ptrs.GetStartPosition(), nullptr);
}

}  // namespace

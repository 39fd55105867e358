// The text helpers of the layers: the codecs, the blank and hex rules and
// case folding.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Locale.h"
#include "platform/base/TextCodec.h"
#include "platform/base/TextRules.h"

namespace {

TEST(TextCodec, RoundTripsAndDetection) {
  const std::wstring text = L"Zel Kor 中文 \U0001F600";
  // The conversions are checked in pairs, so a fault that one direction makes and the other undoes
  // would pass here. The fixed values below pin single directions.
  EXPECT_EQ(zeqx::Utf8ToWide(zeqx::WideToUtf8(text)), text);
  EXPECT_EQ(zeqx::Utf16ToWide(zeqx::WideToUtf16(text)), text);
  // A code point above U+FFFF takes a surrogate pair in UTF-16, so one character gives two units.
  EXPECT_EQ(zeqx::WideToUtf16(L"\U0001F600").size(), 2u);
  // 0xFF occurs in no valid UTF-8 sequence. It becomes one U+FFFD and its neighbours survive. The
  // literal is split because 'b' would otherwise be read as part of the hex escape.
  EXPECT_EQ(zeqx::Utf8ToWide("a\xFF" "b"), L"a\xFFFD" L"b");

  using zeqx::TextEncoding;
  for (TextEncoding enc : {TextEncoding::Utf8, TextEncoding::Utf8Bom, TextEncoding::Utf16LeBom,
                           TextEncoding::Utf16BeBom, TextEncoding::Cp936}) {
    // The Chinese characters are needed for the detection: with plain ASCII the Utf8 and Cp936
    // bytes would be the same and nothing could tell them apart.
    const std::wstring sample = L"[节]\r\n键=值\r\n";
    TextEncoding seen;
    EXPECT_EQ(zeqx::DecodeText(zeqx::EncodeText(sample, enc), &seen), sample);
    EXPECT_EQ(seen, enc);
  }
  EXPECT_EQ(zeqx::WideToCp936(L"中"), "\xD6\xD0");
  EXPECT_EQ(zeqx::WideToCp936(L"a\U0001F600b"), "a?b");
}

TEST(TextRules, BlanksTrimAndHex) {
  using zeqx::Blanks;
  EXPECT_EQ(zeqx::Trim(L" \t key = v \t"), L"key = v");
  EXPECT_EQ(zeqx::Trim(L"\r\nv\r\n"), L"\r\nv\r\n");  // line ends are no blanks of a line
  EXPECT_EQ(zeqx::Trim(L" \r\nv\n ", Blanks::SpaceTabLineEnd), L"v");
  EXPECT_EQ(zeqx::Trim(std::string_view("\n 12 \t"), Blanks::SpaceTabLineEnd), "12");
  EXPECT_EQ(zeqx::TrimLeft(L"  a  "), L"a  ");
  EXPECT_EQ(zeqx::TrimRight(L"  a  "), L"  a");
  EXPECT_EQ(zeqx::Trim(L" \t "), L"");

  const struct {
    const wchar_t* text;
    // The digit limit applies before the value: "100" is good hex but fails with a limit of 2. The
    // last row has a limit of 17 and still fails, because its value needs 65 bits.
    size_t maxDigits;
    bool ok;
    unsigned long long value;
  } cases[] = {
      {L"ff", 2, true, 0xff},       {L"0aB", 8, true, 0xab},   {L"100", 2, false, 7},
      {L"", 2, false, 7},           {L"g1", 2, false, 7},      {L" 1", 2, false, 7},
      {L"ffffffffffffffff", 16, true, ~0ull}, {L"10000000000000000", 17, false, 7},
  };
  for (const auto& c : cases) {
    unsigned long long value = 7;
    EXPECT_EQ(zeqx::ParseHexNumber(c.text, c.maxDigits, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;  // untouched on failure
  }
}

TEST(Locale, FoldCaseIsFullUnicode) {
  EXPECT_EQ(zeqx::FoldCase(L"Width ωmega ǆ"), L"WIDTH ΩMEGA Ǆ");
  std::wstring out = L"previous and longer";
  // The target starts longer than the result, so a tail left from the old text would show.
  zeqx::FoldCaseInto(L"ab", out);
  EXPECT_EQ(out, L"AB");
}

}  // namespace

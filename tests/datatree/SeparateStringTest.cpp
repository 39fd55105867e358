// The string splitter under path addressing: separators at the ends and in
// runs, the quote rules, the refused parentheses, and SplitPath on top.
#include <gtest/gtest.h>

#include <vector>

#include "datatree/QXDataNode.h"
#include "platform/win32/MessageBox.h"

namespace {

class SplitterNode : public CQXDataNode {
 public:
  using CQXDataNode::SeparateString;
  using CQXDataNode::SplitPath;
};

std::vector<CString> Items(const CStringArray& array) {
  std::vector<CString> items;
  for (INT_PTR i = 0; i < array.GetSize(); ++i) items.push_back(array[i]);
  return items;
}

struct SplitCase {
  const wchar_t* text;
  wchar_t separator;
  bool quotes;
  std::vector<CString> tokens;
};

TEST(SeparateString, SplitsAsTheTableSays) {
  const std::wstring longWord(10000, L'w');
  const std::wstring longText = longWord + L",tail";
  std::wstring escapes;
  for (int i = 0; i < 16000; ++i) escapes += L"\\\"";
  const SplitCase cases[] = {
      {L",,alpha,,beta,", L',', false, {L"alpha", L"beta"}},
      {L"", L',', false, {}},
      {L",,,", L',', false, {}},
      {L"single", L',', false, {L"single"}},
      {L"\\\\a\\\\b\\", L'\\', false, {L"a", L"b"}},
      {L" a , b ", L',', false, {L" a ", L" b "}},
      // Without quote handling a quotation mark is an ordinary character.
      {L"\"a,b\"", L',', false, {L"\"a", L"b\""}},
      // A quoted token keeps its separators and loses its quotation marks.
      {L"\"a,b\",c", L',', true, {L"a,b", L"c"}},
      // An escaped quotation mark ends nothing and keeps its backslash.
      {L"\"a\\\"b\",c", L',', true, {L"a\\\"b", L"c"}},
      {L"\"\",x", L',', true, {L"", L"x"}},
      {L"x,\"\"", L',', true, {L"x", L""}},
      // An inner quotation mark ends the token before it and opens the next.
      {L"ab\"cd\",e", L',', true, {L"ab", L"cd", L"e"}},
      {L"\"a\"b", L',', true, {L"a", L"b"}},
      // An escaped mark inside a token runs on to the next plain mark.
      {L"a\\\"b,c\"d", L',', true, {L"a\\\"b,c", L"\"d"}},
      // A quotation mark with no partner is an ordinary character.
      {L"\"open,x", L',', true, {L"\"open", L"x"}},
      {L"a\\\"b,c", L',', true, {L"a\\\"b", L"c"}},
      // The mark that closed one token's stretch is no partner for itself.
      {L"a\\\"b,\\\"c\",d", L',', true, {L"a\\\"b,\\\"c", L"\"", L"d"}},
      // Many escaped marks without a partner: one token, found in one scan.
      {escapes.c_str(), L',', true, {CString(escapes.c_str())}},
      // No length limit.
      {longText.c_str(), L',', false, {CString(longWord), L"tail"}},
  };
  SplitterNode node;
  for (const SplitCase& c : cases) {
    CStringArray tokens;
    EXPECT_EQ(node.SeparateString(c.text, c.separator, tokens, c.quotes), static_cast<int>(c.tokens.size()))
        << CString(c.text).Left(40).GetString();
    EXPECT_EQ(Items(tokens), c.tokens) << CString(c.text).Left(40).GetString();
  }
}

TEST(SeparateString, CountsWhatTheArrayHeldBefore) {
  SplitterNode node;
  CStringArray tokens;
  tokens.Add(L"kept");
  EXPECT_EQ(node.SeparateString(L"x,y", L',', tokens, false), 3);
  EXPECT_EQ(Items(tokens), (std::vector<CString>{L"kept", L"x", L"y"}));
}

TEST(SeparateString, RefusesParenthesesWithAMessage) {
  std::vector<CString> shown;
  const zeqx::MessageBoxHandler previous =
      zeqx::SetMessageBoxHandler([&](const wchar_t* text, const wchar_t*, UINT type) {
        EXPECT_EQ(type, MB_OK);
        shown.push_back(text);
        return IDOK;
      });
  SplitterNode node;
  for (wchar_t separator : {L'(', L')'}) {
    CStringArray tokens;
    tokens.Add(L"kept");
    EXPECT_EQ(node.SeparateString(L"f(a)(b)", separator, tokens, false), 0);
    EXPECT_EQ(Items(tokens), std::vector<CString>{L"kept"});
  }
  zeqx::SetMessageBoxHandler(previous);
  const CString message = L"SeparateString 提醒您，这个可能是个表，请使用 Nth 分解!";
  EXPECT_EQ(shown, (std::vector<CString>{message, message}));
}

TEST(SplitPath, TrimsBackslashesAndKeepsSpaces) {
  SplitterNode node;
  CStringArray names;
  EXPECT_TRUE(node.SplitPath(L"\\a \\\\ b\\", names));
  EXPECT_EQ(Items(names), (std::vector<CString>{L"a ", L" b"}));
  CStringArray none;
  EXPECT_TRUE(node.SplitPath(L"\\\\\\", none));
  EXPECT_EQ(none.GetSize(), 0);
}

}  // namespace

// CQXDataNode's typed keys: every value type through a file and another
// reader, defaults, keys by index and removal.
#include <gtest/gtest.h>

#include <string>

#include "datatree/QXDataNode.h"
#include "platform/base/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::ReadXmlTree;
using zeqx_test::TempDir;
using zeqx_test::WriteFile;

// The tests set, read and remove a node's keys, by name and by index, and compare the answers in
// memory with the file that WriteToFile produces. Keys are the attributes of the node's XML
// element, and their index is the attribute order. Trees come from small XML files, from section
// objects or from an empty node. An edit reaches the disk only through WriteToFile, so each
// comparison with ReadXmlTree follows such a call.
CString Wide(const std::string& path) { return CString(zeqx::Utf8ToWide(path)); }

// Sits in the unnamed namespace, where the templates behind EXPECT_EQ would not find it.
// Rectangles are therefore compared with EXPECT_TRUE(a == b).
bool operator==(const tagRECT& a, const tagRECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Names of a node's keys in index order.
std::wstring KeyNames(CQXDataNode& node) {
  std::wstring names;
  for (int i = 0; i < node.GetKeyCount(); ++i) {
    CString key;
    EXPECT_TRUE(node.GetKey(i, key));
    // The comma goes in front of every name but the first, giving for example "b,a,c".
    names += (names.empty() ? L"" : L",") + key.str();
  }
  return names;
}

TEST(QXDataNodeKey, EveryValueTypeRoundTripsThroughTheFile) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  // The last field is the smallest 32-bit value, so both the sign and all ten digits have to
  // survive the file.
  const tagRECT rect = {-10, 20, 300, -2147483647 - 1};
  {
    // A child node as the child operations make one: its own section over
    // the same document, bound to the same file.
    CXTPPropExchangeXMLNode* root = new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Boot");
    CQXDataNode boot(root, Wide(file));
    // The root was made in the storing direction, so asking for Beam creates its element. The
    // nodes take over the references to root and section, and the test releases neither.
    CXTPPropExchangeXMLNode* section = root->GetSection(L"Beam");
    CQXDataNode beam(section, Wide(file));
    ASSERT_TRUE(beam.IsNodeReady());
    EXPECT_TRUE(boot.SetAt(L"version", CString(L"2.1")));
    EXPECT_TRUE(beam.SetAt(L"name", CString(L"梁 \"A\" & <B>")));
    EXPECT_TRUE(beam.SetAt(L"count", -12));
    // Too large for a 32-bit int, so a long cut to int on the way would be noticed.
    EXPECT_TRUE(beam.SetAt(L"span", 4000000000L));
    // The sum is not exactly 0.3. It takes 17 significant digits, 0.30000000000000004, to read
    // back as the same double, which is compared exactly below.
    EXPECT_TRUE(beam.SetAt(L"ratio", 0.1 + 0.2));
    EXPECT_TRUE(beam.SetAt(L"box", rect));
    // The key keeps its place between name and span; only its value changes from -12 to 7.
    EXPECT_TRUE(beam.SetAt(L"count", 7));  // overwrites: one attribute per key
    beam.WriteToFile(L"");                 // the whole document, from a child
  }
  EXPECT_EQ(ReadXmlTree(file),
            "Boot{version=2.1}[Beam{name=梁 \"A\" & <B>,count=7,span=4000000000,ratio=0.30000000000000004,"
            "box=-10,20,300,-2147483648}]");
  std::string lint;
  // The quotes, ampersand and angle brackets in name need escaping in the file. A separate parser
  // confirms that the result is well-formed, and its messages are shown if it does not.
  EXPECT_EQ(zeqx_test::Run("xmllint --noout " + zeqx_test::ShellQuote(file) + " 2>&1", &lint), 0) << lint;

  // TRUE makes the object loading, the direction for reading the file into a new tree that shares
  // nothing with the one written above.
  CXTPPropExchangeXMLNode* root = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Boot");
  ASSERT_TRUE(root->LoadFromFile(Wide(file)));
  CQXDataNode boot(root, Wide(file));
  CQXDataNode beam(root->GetSection(L"Beam"), Wide(file));
  CString name;
  int count = 0;
  long span = 0;
  double ratio = 0;
  tagRECT box{};
  EXPECT_TRUE(beam.GetAt(L"name", name));
  EXPECT_TRUE(beam.GetAt(L"count", count));
  EXPECT_TRUE(beam.GetAt(L"span", span));
  EXPECT_TRUE(beam.GetAt(L"ratio", ratio));
  EXPECT_TRUE(beam.GetAt(L"box", box, tagRECT{}));
  EXPECT_STREQ(name, L"梁 \"A\" & <B>");
  EXPECT_EQ(count, 7);
  EXPECT_EQ(span, 4000000000L);
  EXPECT_EQ(ratio, 0.1 + 0.2);
  EXPECT_TRUE(box == rect);
}

TEST(QXDataNodeKey, MissingKeysGiveTheDefault) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  WriteFile(file, "<Boot text='x' n='oops'/>");
  CQXDataNode node(Wide(file));

  CString s = L"before";
  // The default is stored in s, yet the answer is false, so a caller can tell a missing key from
  // one that holds the default's value.
  EXPECT_FALSE(node.GetAt(L"missing", s, CString(L"def")));
  EXPECT_STREQ(s, L"def");
  s = L"before";
  EXPECT_FALSE(node.GetAt(L"missing", s));
  EXPECT_STREQ(s, L"before");
  EXPECT_FALSE(node.GetAt(L"TEXT", s));  // case counts
  EXPECT_STREQ(s, L"before");

  int i = 5;
  long l = 6;
  double d = 7.5;
  EXPECT_FALSE(node.GetAt(L"missing", i));
  EXPECT_FALSE(node.GetAt(L"missing", l));
  EXPECT_FALSE(node.GetAt(L"missing", d));
  EXPECT_FALSE(node.GetAt(L"n", i));  // not a number: the default
  EXPECT_EQ(i, 5);
  EXPECT_EQ(l, 6);
  EXPECT_EQ(d, 7.5);
  EXPECT_FALSE(node.GetAt(L"missing", i, 1));
  EXPECT_FALSE(node.GetAt(L"missing", l, 2L));
  EXPECT_FALSE(node.GetAt(L"missing", d, 3.0));
  EXPECT_EQ(i, 1);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(d, 3.0);
  const tagRECT def = {1, 2, 3, 4};
  tagRECT r{};
  EXPECT_FALSE(node.GetAt(L"missing", r, def));
  EXPECT_TRUE(r == def);
  // A space is not allowed in an XML name, so nothing is added. The count of 2 is still text and
  // n, which also shows that the failed reads made no keys.
  EXPECT_FALSE(node.SetAt(L"not a name", 1));
  EXPECT_EQ(node.GetKeyCount(), 2);
}

TEST(QXDataNodeKey, KeysByIndexFollowAttributeOrder) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  // The names are deliberately not in alphabetical order, so sorted keys would fail the check.
  WriteFile(file, "<Boot b='1' a='2.5' c='text'/>");
  CQXDataNode node(Wide(file));
  EXPECT_EQ(KeyNames(node), L"b,a,c");

  int i = 0;
  double d = 0;
  CString s;
  // The file holds only text; the type of the output variable decides the conversion, so "1" is
  // read as an int and "2.5" as a double.
  EXPECT_TRUE(node.GetAt(0, i, -1));
  EXPECT_TRUE(node.GetAt(1, d));
  EXPECT_TRUE(node.GetAt(2, s, CString()));
  EXPECT_EQ(i, 1);
  EXPECT_EQ(d, 2.5);
  EXPECT_STREQ(s, L"text");

  // Three keys have the indexes 0 to 2, so these are just below, just past and far past the range.
  // The default 4 replaces 9, and the read without a default then leaves 4 in place.
  for (int index : {-1, 3, 100}) {
    i = 9;
    EXPECT_FALSE(node.GetAt(index, i, 4)) << index;
    EXPECT_EQ(i, 4);
    EXPECT_FALSE(node.GetAt(index, i)) << index;
    EXPECT_EQ(i, 4);
    EXPECT_FALSE(node.SetAt(index, 1)) << index;
    CString key = L"kept";
    EXPECT_FALSE(node.GetKey(index, key));
    EXPECT_STREQ(key, L"kept");
  }
  EXPECT_EQ(node.GetKeyCount(), 3) << "a failed SetAt by index adds nothing";

  // Index 1 is the key a. Its value goes from 2.5 to the long 8 while name and position stay; a
  // key set under a new name is added at the end.
  EXPECT_TRUE(node.SetAt(1, 8L));
  EXPECT_TRUE(node.SetAt(2, CString(L"new")));
  EXPECT_TRUE(node.SetAt(L"d", 0.25));
  EXPECT_EQ(KeyNames(node), L"b,a,c,d");
  node.WriteToFile(L"");
  EXPECT_EQ(ReadXmlTree(file), "Boot{b=1,a=8,c=new,d=0.25}");
}

TEST(QXDataNodeKey, RemovingKeys) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  // The names ab, a and abc begin alike, so a removal that matched part of a name would take the
  // wrong key.
  WriteFile(file, "<Boot ab='1' a='2' abc='3' b='4'><Child x='1'/>text</Boot>");
  CQXDataNode node(Wide(file));
  EXPECT_TRUE(node.RemoveKey(1));
  EXPECT_EQ(KeyNames(node), L"ab,abc,b");
  CString key;
  // Later keys move down when one is removed: abc was at index 2 and is now at 1. A loop that
  // removes by index must allow for this.
  EXPECT_TRUE(node.GetKey(1, key));
  EXPECT_STREQ(key, L"abc");
  EXPECT_FALSE(node.RemoveKey(3));
  EXPECT_FALSE(node.RemoveKey(-1));

  EXPECT_TRUE(node.RemoveKey(L"ab"));  // the whole name only
  EXPECT_EQ(KeyNames(node), L"abc,b");
  EXPECT_FALSE(node.RemoveKey(L"a"));
  EXPECT_FALSE(node.RemoveKey(L"B"));
  EXPECT_EQ(node.GetKeyCount(), 2);

  EXPECT_TRUE(node.RemoveAllKey());
  EXPECT_EQ(node.GetKeyCount(), 0);
  // Clearing a node that has no keys still succeeds, unlike RemoveKey with a name that is not
  // there.
  EXPECT_TRUE(node.RemoveAllKey());
  node.WriteToFile(L"");
  EXPECT_EQ(ReadXmlTree(file), "Boot{}[Child{x=1}]");
  // The text from ReadXmlTree does not show character data, so the raw file is searched to prove
  // that removing keys left the element's text in place.
  EXPECT_NE(zeqx_test::ReadFile(file).find("text"), std::string::npos);
}

TEST(QXDataNodeKey, NewNameAddsOneKey) {
  CQXDataNode node;
  EXPECT_TRUE(node.SetAt(L"first", 1));
  // Counted after the first key exists, so the check below measures just what the second name
  // adds.
  const int before = node.GetKeyCount();
  EXPECT_TRUE(node.SetAt(L"second", CString(L"2")));
  EXPECT_EQ(node.GetKeyCount(), before + 1);
  EXPECT_EQ(KeyNames(node), L"first,second");
}

}  // namespace

// Path addressing: how a path is trimmed and split, the nodes that a walk
// creates, every value type through a path and into the file.
#include <gtest/gtest.h>

#include "datatree/QXDataNode.h"
#include "platform/base/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::TempDir;
using zeqx_test::ReadXmlTree;

// The tests address keys and nodes through backslash-separated paths: the last segment is a key
// for SetValue and GetValue, and a node for GetNode. Results are checked in memory with the
// one-level operations such as GetAt and HasChild, and on disk by calling WriteToFile and
// comparing the text from ReadXmlTree, which shows keys in braces and children in brackets.
// Changes stay in memory until WriteToFile runs, so it has to come before a check of the file.
CString Wide(const std::string& text) { return CString(zeqx::Utf8ToWide(text)); }

bool SameRect(const tagRECT& a, const tagRECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(DataNodePath, ReadingTwoLevelsDownOnAFreshTreeCreatesBothNodes) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  CQXDataNode root(Wide(file));
  int width = 0;
  // Neither Calc nor Beam exists yet. The walk makes both, then finds no key named width and hands
  // out the default 7.
  const bool read = root.GetValue(L"Calc\\Beam\\width", width, 7);
  EXPECT_EQ(width, 7);
  ASSERT_TRUE(root.HasChild(L"Calc"));
  CQXDataNodePtr beam = root.GetNode(L"Calc\\Beam");
  int direct = 0;
  EXPECT_EQ(read, beam->GetAt(L"width", direct, 7));  // the key operation's own answer
  // The default is handed out but not stored: after two reads with default 7 the node still has no
  // key.
  EXPECT_EQ(beam->GetKeyCount(), 0);
  // An empty path means the file given to the constructor. Nodes that only a read created are
  // written too.
  root.WriteToFile(L"");
  EXPECT_EQ(ReadXmlTree(file), "Boot{}[Calc{}[Beam{}]]");
}

TEST(DataNodePath, EveryValueTypeRoundTripsThroughTheFile) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  // Four different values, one of them negative, so a swapped field or a lost sign would show in
  // "-1,2,300,4000".
  const tagRECT frame = {-1, 2, 300, 4000};
  {
    CQXDataNode root(Wide(file));
    EXPECT_TRUE(root.SetValue(L"Calc\\Beam\\name", L"梁 B-1"));
    EXPECT_TRUE(root.SetValue(L"Calc\\Beam\\count", 3));
    EXPECT_TRUE(root.SetValue(L"Calc\\Beam\\span", 4500L));
    EXPECT_TRUE(root.SetValue(L"Calc\\Beam\\load", 12.25));
    EXPECT_TRUE(root.SetValue(L"Calc\\Beam\\frame", frame));
    // With no backslash in the path the key lands on the root itself, so it shows up in Boot's
    // braces.
    EXPECT_TRUE(root.SetValue(L"title", L"top"));
    root.WriteToFile(L"");
  }
  EXPECT_EQ(ReadXmlTree(file),
            "Boot{title=top}[Calc{}[Beam{name=梁 B-1,count=3,span=4500,load=12.25,frame=-1,2,300,4000}]]");

  // The first tree is gone by now, so the values read below can only come from the file.
  CQXDataNode root(Wide(file));
  CString name;
  int count = 0;
  long span = 0;
  double load = 0;
  tagRECT rect = {};
  EXPECT_TRUE(root.GetValue(L"Calc\\Beam\\name", name, L""));
  EXPECT_TRUE(root.GetValue(L"Calc\\Beam\\count", count, 0));
  EXPECT_TRUE(root.GetValue(L"Calc\\Beam\\span", span, 0L));
  EXPECT_TRUE(root.GetValue(L"Calc\\Beam\\load", load, 0.0));
  EXPECT_TRUE(root.GetValue(L"Calc\\Beam\\frame", rect, tagRECT{}));
  EXPECT_EQ(name, L"梁 B-1");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(span, 4500L);
  EXPECT_EQ(load, 12.25);
  EXPECT_TRUE(SameRect(rect, frame));
}

TEST(DataNodePath, TwoArgumentReadsOfAMissingKeyKeepTheValue) {
  CQXDataNode root;
  CString name = L"kept";
  int count = 5;
  long span = 6;
  double load = 7.5;
  tagRECT rect = {1, 2, 3, 4};
  // Without a default argument a missing key leaves the variable alone. Each variable starts with
  // a nonzero value, so a read that cleared it would be noticed.
  root.GetValue(L"A\\B\\name", name);
  root.GetValue(L"A\\B\\count", count);
  root.GetValue(L"A\\B\\span", span);
  root.GetValue(L"A\\B\\load", load);
  root.GetValue(L"A\\B\\rect", rect);
  EXPECT_EQ(name, L"kept");
  EXPECT_EQ(count, 5);
  EXPECT_EQ(span, 6);
  EXPECT_EQ(load, 7.5);
  EXPECT_TRUE(SameRect(rect, tagRECT{1, 2, 3, 4}));
}

TEST(DataNodePath, TrimmedAndDoubledBackslashesAddressTheSameKey) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  CQXDataNode root(Wide(file));
  // Spaces and backslashes are trimmed from both ends in any mixture, and repeated inner
  // backslashes count as one. The last variant trims to A, three backslashes, B, one backslash, k,
  // and so gives the names A, B and k.
  const wchar_t* const variants[] = {L"A\\B\\k", L"\\ A\\B\\k\\", L"  A\\B\\k  ", L"A\\\\B\\k",
                                     L"\\\\A\\\\\\B\\k\\ \\"};
  int written = 0;
  for (const wchar_t* path : variants) {
    // Each spelling writes a new number. If one of them addressed another key, the plain path
    // would still return the number from the round before.
    EXPECT_TRUE(root.SetValue(path, ++written)) << path;
    int value = 0;
    EXPECT_TRUE(root.GetValue(L"A\\B\\k", value, 0)) << path;
    EXPECT_EQ(value, written) << path;
  }
  root.WriteToFile(L"");
  // The fifth variant wrote last, hence k=5. A single A and a single B show that no spelling left
  // stray nodes behind.
  EXPECT_EQ(ReadXmlTree(file), "Boot{}[A{}[B{k=5}]]");
}

TEST(DataNodePath, PathWithoutAnInnerBackslashNamesAKeyOfTheNode) {
  CQXDataNode root;
  // Trimming leaves just "k", so there is no node to walk to and the key goes on the root.
  EXPECT_TRUE(root.SetValue(L"\\ k \\", 3));
  int value = 0;
  EXPECT_TRUE(root.GetAt(L"k", value, 0));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(root.GetChildsCount(), 0);
}

TEST(DataNodePath, GetNodeWalksAndCreates) {
  CQXDataNode root;
  // A path with no name in it gives an empty pointer, not the root, and creates nothing.
  EXPECT_EQ(root.GetNode(L"").get(), nullptr);
  EXPECT_EQ(root.GetNode(L"\\\\\\").get(), nullptr);
  EXPECT_EQ(root.GetChildsCount(), 0);

  CQXDataNodePtr a = root.GetNode(L"A");
  ASSERT_NE(a.get(), nullptr);
  EXPECT_TRUE(root.HasChild(a.get()));
  // The key set through this pointer is read back below through a separate GetChild call, so both
  // must work on the same element.
  EXPECT_TRUE(a->SetAt(L"k", 1));
  int value = 0;
  EXPECT_TRUE(root.GetChild(L"A")->GetAt(L"k", value, 0));
  EXPECT_EQ(value, 1);

  // A exists already and is walked through. B and C are made on the way, and the node returned is
  // the last one.
  CQXDataNodePtr c = root.GetNode(L"\\A\\B\\\\C\\");
  ASSERT_NE(c.get(), nullptr);
  EXPECT_EQ(c->GetNodeName(), L"C");
  EXPECT_TRUE(root.GetChild(L"A")->GetChild(L"B")->HasChild(c.get()));
}

TEST(DataNodePath, SpacesNextToAnInnerBackslashBelongToTheNames) {
  // "A " and " k" are no XML names, so they cannot be made; the path never
  // falls back on "A" or "k".
  CQXDataNode root;
  // Only the ends of the whole path are trimmed, so the first name is "A " with its space and the
  // walk stops before anything is made.
  EXPECT_FALSE(root.SetValue(L"A \\k", 1));
  EXPECT_FALSE(root.HasChild(L"A"));
  // Here the walk succeeds and only the key is refused, so B stays behind as a node without keys.
  EXPECT_FALSE(root.SetValue(L"B\\ k", 1));
  ASSERT_TRUE(root.HasChild(L"B"));
  EXPECT_EQ(root.GetChild(L"B")->GetKeyCount(), 0);
  EXPECT_EQ(root.GetChildsCount(), 1);
}

TEST(DataNodePath, NodeThatIsNotReadyAnswersFalse) {
  CQXDataNode detached(nullptr, L"x.xml");
  int value = 9;
  EXPECT_FALSE(detached.SetValue(L"A\\B\\k", 1));
  // A node that is not ready does not even apply the default: value stays 9 although 0 is passed.
  EXPECT_FALSE(detached.GetValue(L"A\\B\\k", value, 0));
  EXPECT_FALSE(detached.GetValue(L"k", value, 0));
  EXPECT_EQ(value, 9);
  EXPECT_EQ(detached.GetNode(L"A").get(), nullptr);

  CQXDataNode root;
  CQXDataNodePtr removed = root.AddChild(L"A");
  // The pointer still holds the node object after the removal. Calls on it must fail and not build
  // nodes in a tree it has left.
  ASSERT_TRUE(root.RemoveChild(removed.get()));
  EXPECT_FALSE(removed->SetValue(L"X\\Y\\k", 1));
  EXPECT_EQ(removed->GetNode(L"X\\Y").get(), nullptr);

  // A node on the way that cannot be made ends the walk.
  EXPECT_FALSE(root.SetValue(L"1st\\Y\\k", 1));
  // An XML name cannot start with a digit, so the walk ends at the first segment and Y is never
  // tried.
  EXPECT_FALSE(root.GetValue(L"1st\\Y\\k", value, 0));
  EXPECT_EQ(root.GetNode(L"1st\\Y").get(), nullptr);
  EXPECT_EQ(root.GetChildsCount(), 0);
}

}  // namespace

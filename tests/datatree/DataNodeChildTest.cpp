// Child nodes: which children count, finding them by name, position and
// node, creating and removing them, and what reaches the file.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "datatree/QXDataNode.h"
#include "platform/base/TextCodec.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::TempDir;
using zeqx_test::ReadXmlTree;

CString Wide(const std::string& text) { return CString(zeqx::Utf8ToWide(text)); }

// Answers -1 when the key is missing, a value no test stores, so an absent key cannot look like a
// real one.
int IntKey(CQXDataNode* node, const wchar_t* key) {
  int value = -1;
  node->GetAt(key, value, -1);
  return value;
}

// N mixes three elements with text, comments and a processing instruction, and only the elements
// take up a position. B is therefore at index 1, although several other nodes stand before it.
TEST(DataNodeChild, CountsAndIndexesElementChildrenOnly) {
  TempDir dir;
  const std::string file = dir.file("tree.xml");
  zeqx_test::WriteFile(file,
                       "<?xml version=\"1.0\"?>\n<Boot><N>text<!--c--><A id=\"1\"/>more<?A pi?><B id=\"2\"/><!--x-->"
                       "<A id=\"3\"/></N><T>only text</T></Boot>\n");
  CQXDataNode root(Wide(file));
  CQXDataNodePtr n = root.GetChild(L"N");
  ASSERT_TRUE(n->IsNodeReady());
  EXPECT_EQ(n->GetChildsCount(), 3);
  const struct {
    int index;
    const wchar_t* name;
    int id;
  } positions[] = {{0, L"A", 1}, {1, L"B", 2}, {2, L"A", 3}};
  for (const auto& p : positions) {
    CQXDataNodePtr child = n->GetChild(p.index);
    ASSERT_NE(child.get(), nullptr) << p.index;
    EXPECT_EQ(child->GetNodeName(), p.name) << p.index;
    EXPECT_EQ(IntKey(child.get(), L"id"), p.id) << p.index;  // the element at that place, not the first of its name
  }
  // One place before the first child and one past the last: an index never creates a child, it
  // answers null.
  for (int outside : {-1, 3}) EXPECT_EQ(n->GetChild(outside).get(), nullptr) << outside;

  CQXDataNodePtr text = root.GetChild(L"T");
  EXPECT_EQ(text->GetChildsCount(), 0);
  // An empty name asks whether there is any element child, and text alone does not count.
  EXPECT_FALSE(text->HasChild(L""));
  EXPECT_EQ(text->GetChild(0).get(), nullptr);
}

// Given a node, HasChild compares the element and not the name: a child called A in another
// document is refused, while a second node object over the same element is accepted. Grandchildren
// and the node itself are no children.
TEST(DataNodeChild, HasChildByNameAndByNode) {
  CQXDataNode root;
  EXPECT_FALSE(root.HasChild(L""));
  CQXDataNodePtr a = root.AddChild(L"A");
  EXPECT_TRUE(root.HasChild(L""));
  EXPECT_TRUE(root.HasChild(L"A"));
  EXPECT_FALSE(root.HasChild(L"Z"));
  EXPECT_FALSE(root.HasChild(L"a"));  // names keep their case

  CQXDataNodePtr grandchild = a->AddChild(L"G");
  CQXDataNode other;
  CQXDataNodePtr stranger = other.AddChild(L"A");
  // A node built over a null section is detached: it has a path but no element.
  CQXDataNode detached(nullptr, L"x.xml");
  EXPECT_TRUE(root.HasChild(a.get()));
  EXPECT_TRUE(root.HasChild(root.GetChild(L"A").get()));  // another node over the same element
  EXPECT_FALSE(root.HasChild(grandchild.get()));
  EXPECT_FALSE(root.HasChild(&root));
  EXPECT_FALSE(root.HasChild(stranger.get()));
  EXPECT_FALSE(root.HasChild(&detached));
  EXPECT_FALSE(detached.HasChild(a.get()));
}

// GetChild creates a missing name and hands it out ready to use. AddChild is the strict form and
// answers null for a name that is there, adding no duplicate.
TEST(DataNodeChild, GetChildCreatesAndAddChildRefusesAnExistingName) {
  TempDir dir;
  const std::string file = dir.file("tree.xml");
  CQXDataNode root(Wide(file));
  CQXDataNodePtr made = root.GetChild(L"New");
  ASSERT_NE(made.get(), nullptr);
  EXPECT_EQ(made->GetNodeName(), L"New");
  EXPECT_TRUE(root.HasChild(L"New"));
  EXPECT_EQ(root.GetChildsCount(), 1);
  EXPECT_EQ(root.AddChild(L"New").get(), nullptr);
  EXPECT_EQ(root.GetChildsCount(), 1);

  CQXDataNodePtr added = root.AddChild(L"Other");
  ASSERT_NE(added.get(), nullptr);
  EXPECT_TRUE(added->SetAt(L"k", 5));
  EXPECT_EQ(root.GetChildsCount(), 2);
  // An empty path means the file the node was built with.
  root.WriteToFile(L"");
  // ReadXmlTree writes each element as its name, its keys in braces and its children in brackets,
  // so Other{k=5} is an element with one key and no children.
  EXPECT_EQ(ReadXmlTree(file), "Boot{}[New{}Other{k=5}]");
}

TEST(DataNodeChild, ChildrenOutliveTheirParentAndWriteTheWholeDocument) {
  TempDir dir;
  const std::string file = dir.file("tree.xml");
  auto root = std::make_unique<CQXDataNode>(Wide(file));
  CQXDataNodePtr calc = root->GetChild(L"Calc");
  CQXDataNodePtr beam = calc->GetChild(L"Beam");
  // From here on only beam is held. It must keep the document above it alive, since the write
  // below still contains Boot and Calc.
  root.reset();
  calc.Reset(nullptr);
  EXPECT_TRUE(beam->SetAt(L"span", 6));
  beam->WriteToFile(L"");  // the path was handed on from the root
  EXPECT_EQ(ReadXmlTree(file), "Boot{}[Calc{}[Beam{span=6}]]");
}

TEST(DataNodeChild, RemoveChildDetachesOnlyADirectChild) {
  CQXDataNode root;
  CQXDataNodePtr a = root.AddChild(L"A");
  CQXDataNodePtr grandchild = a->AddChild(L"G");
  // A node deeper down is refused, and the refusal leaves it attached and ready.
  EXPECT_FALSE(root.RemoveChild(grandchild.get()));
  EXPECT_TRUE(grandchild->IsNodeReady());
  EXPECT_EQ(a->GetChildsCount(), 1);
  EXPECT_FALSE(root.RemoveChild(&root));

  EXPECT_TRUE(root.RemoveChild(a.get()));
  // Removal also detaches the node object passed in: it loses its name and children, and removing
  // it again answers false.
  EXPECT_FALSE(a->IsNodeReady());
  EXPECT_EQ(a->GetNodeName(), L"");
  EXPECT_EQ(a->GetChildsCount(), 0);
  EXPECT_FALSE(root.RemoveChild(a.get()));
  EXPECT_TRUE(grandchild->IsNodeReady());  // its own section is untouched
}

// RemoveAll drops the element children and nothing else. Unlike RemoveChild, it does not detach
// node objects already handed out, so b keeps its name.
TEST(DataNodeChild, RemoveAllKeepsKeysTextAndComments) {
  TempDir dir;
  const std::string file = dir.file("tree.xml");
  zeqx_test::WriteFile(file, "<?xml version=\"1.0\"?>\n<Boot k=\"1\">t<A/><!--note--><B><C/></B></Boot>\n");
  CQXDataNode root(Wide(file));
  CQXDataNodePtr b = root.GetChild(L"B");
  EXPECT_TRUE(root.RemoveAll());
  EXPECT_EQ(root.GetChildsCount(), 0);
  EXPECT_EQ(IntKey(&root, L"k"), 1);
  EXPECT_EQ(b->GetNodeName(), L"B");  // still bound to its removed element
  root.WriteToFile(L"");
  EXPECT_EQ(ReadXmlTree(file), "Boot{k=1}");
  std::string text;
  // ReadXmlTree shows neither text nor comments, so the file is parsed again with comments kept.
  // Python's parser drops them by default.
  zeqx_test::RunPython(
      "import sys, xml.etree.ElementTree as ET\n"
      "p = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))\n"
      "r = ET.parse(sys.argv[1], p).getroot()\n"
      "print(r.text.strip(), [c.text for c in r])\n",
      zeqx_test::ShellQuote(file), &text);
  EXPECT_EQ(text, "t ['note']\n");
}

TEST(DataNodeChild, RemovedChildLeavesTheFile) {
  TempDir dir;
  const std::string file = dir.file("tree.xml");
  CQXDataNode root(Wide(file));
  CQXDataNodePtr a = root.AddChild(L"A");
  CQXDataNodePtr b = root.AddChild(L"B");
  // G is removed with its parent, so the file must show neither of them.
  a->AddChild(L"G");
  ASSERT_TRUE(root.RemoveChild(a.get()));
  EXPECT_EQ(root.GetChildsCount(), 1);
  EXPECT_FALSE(root.HasChild(L"A"));
  root.WriteToFile(L"");
  EXPECT_EQ(ReadXmlTree(file), "Boot{}[B{}]");
}

// GetChildForTree never creates: a missing name gives a node object that is not ready, so callers
// must test IsNodeReady and not just the pointer. AddChildForTree hands out the existing element
// or a new one, and never refuses.
TEST(DataNodeChild, ForTreeFormsSkipTheExistenceTest) {
  TempDir dir;
  const std::string file = dir.file("tree.xml");
  zeqx_test::WriteFile(file, "<?xml version=\"1.0\"?>\n<Boot><A id=\"1\"/></Boot>\n");
  CQXDataNode root(Wide(file));
  // Loading: a name that is not there gives a node that is not ready.
  CQXDataNodePtr missing = root.GetChildForTree(L"Missing");
  ASSERT_NE(missing.get(), nullptr);
  EXPECT_FALSE(missing->IsNodeReady());
  CQXDataNodePtr a = root.GetChildForTree(L"A");
  EXPECT_EQ(IntKey(a.get(), L"id"), 1);
  // Storing: an existing name gives its element, a new one is created.
  CQXDataNodePtr again = root.AddChildForTree(L"A");
  EXPECT_EQ(IntKey(again.get(), L"id"), 1);
  CQXDataNodePtr made = root.AddChildForTree(L"New");
  EXPECT_TRUE(made->IsNodeReady());
  // The two are A and New: looking up Missing added nothing, and storing A again made no second
  // element.
  EXPECT_EQ(root.GetChildsCount(), 2);
}

TEST(DataNodeChild, NameThatIsNoElementNameGivesANodeThatIsNotReady) {
  CQXDataNode root;
  // A leading digit, a blank inside and a blank at the end: none is trimmed or repaired, and the
  // failed creation leaves no element behind.
  for (const wchar_t* name : {L"1st", L"a b", L"A "}) {
    CQXDataNodePtr child = root.GetChild(name);
    ASSERT_NE(child.get(), nullptr) << name;
    EXPECT_FALSE(child->IsNodeReady()) << name;
  }
  EXPECT_EQ(root.GetChildsCount(), 0);
}

// Only the operations that create or remove a child switch this node's
// section object to storing, and none switches it back.
TEST(DataNodeChild, OnlyCreatingAndRemovingSwitchToStoring) {
  TempDir dir;
  const std::string file = dir.file("tree.xml");
  zeqx_test::WriteFile(file, "<Boot><A/><B/></Boot>");
  const struct {
    const char* what;
    std::function<void(CQXDataNode&)> op;
    // The section's state expected afterwards. AddChild on an existing name changes nothing and
    // stays loading, while AddChildForTree on the same name ends up storing. RemoveAll stays
    // loading.
    bool loading;
  } cases[] = {
      {"GetChildsCount", [](CQXDataNode& n) { n.GetChildsCount(); }, true},
      {"HasChild", [](CQXDataNode& n) { n.HasChild(L"A"); }, true},
      {"GetChild of a name there", [](CQXDataNode& n) { n.GetChild(L"A"); }, true},
      {"GetChild by index", [](CQXDataNode& n) { n.GetChild(1); }, true},
      {"GetChildForTree", [](CQXDataNode& n) { n.GetChildForTree(L"New"); }, true},
      {"AddChild of a name there", [](CQXDataNode& n) { n.AddChild(L"A"); }, true},
      {"RemoveAll", [](CQXDataNode& n) { n.RemoveAll(); }, true},
      {"GetChild of a new name", [](CQXDataNode& n) { n.GetChild(L"New"); }, false},
      {"AddChild", [](CQXDataNode& n) { n.AddChild(L"New"); }, false},
      {"AddChildForTree", [](CQXDataNode& n) { n.AddChildForTree(L"A"); }, false},
      {"RemoveChild", [](CQXDataNode& n) { n.RemoveChild(n.GetChild(L"A").get()); }, false},
  };
  // Each case loads a section of its own, because one switched to storing would stay so and spoil
  // the cases after it.
  for (const auto& c : cases) {
    CXTPPropExchangeXMLNode* section = new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Boot");
    ASSERT_TRUE(section->LoadFromFile(Wide(file)));
    section->InternalAddRef();  // one for the node, one to watch the section with
    {
      CQXDataNode node(section, Wide(file));
      c.op(node);
      EXPECT_EQ(section->IsLoading() != FALSE, c.loading) << c.what;
    }
    // Gives back the watching reference, and only after the node has gone out of scope, so the
    // section can be asked for its state until then.
    section->InternalRelease();
  }
}

TEST(DataNodeChild, NullArgumentsAnswerFalse) {
  CQXDataNode root;
  // The casts choose between the overloads for a name and for a node, as a bare nullptr would fit
  // both.
  EXPECT_FALSE(root.HasChild(static_cast<const wchar_t*>(nullptr)));
  EXPECT_FALSE(root.HasChild(static_cast<CQXDataNode*>(nullptr)));
  EXPECT_FALSE(root.RemoveChild(nullptr));
  CQXDataNodePtr unnamed = root.AddChild(nullptr);
  // Either answer is accepted, null or a node that is not ready. What matters is that no usable
  // child comes back and, as checked at the end, that none was added.
  EXPECT_FALSE(unnamed.get() != nullptr && unnamed->IsNodeReady());
  EXPECT_EQ(root.GetNode(nullptr).get(), nullptr);
  EXPECT_FALSE(root.SetValue(nullptr, 1));
  EXPECT_EQ(root.GetChildsCount(), 0);
}

// With no element behind it, a node answers null, zero or false to each call here. Even the forms
// that otherwise create a child or hand out a node that is not ready give null.
TEST(DataNodeChild, DetachedNodeHandsOutNothing) {
  CQXDataNode detached(nullptr, L"x.xml");
  CQXDataNode root;
  CQXDataNodePtr a = root.AddChild(L"A");
  EXPECT_EQ(detached.GetChildsCount(), 0);
  EXPECT_FALSE(detached.HasChild(L""));
  EXPECT_FALSE(detached.HasChild(L"A"));
  EXPECT_EQ(detached.GetChild(0).get(), nullptr);
  EXPECT_EQ(detached.GetChild(L"A").get(), nullptr);
  EXPECT_EQ(detached.AddChild(L"A").get(), nullptr);
  EXPECT_EQ(detached.GetChildForTree(L"A").get(), nullptr);
  EXPECT_EQ(detached.AddChildForTree(L"A").get(), nullptr);
  EXPECT_FALSE(detached.RemoveChild(a.get()));
  EXPECT_FALSE(detached.RemoveAll());
}

}  // namespace

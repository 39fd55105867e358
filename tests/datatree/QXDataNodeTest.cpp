// CQXDataNode's document, file and readiness: reading, writing, binding to
// a section object and the direction it leaves the object in.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "datatree/QXDataNode.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/LastError.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::FileExists;
using zeqx_test::ReadFile;
using zeqx_test::ReadXmlTree;
using zeqx_test::TempDir;
using zeqx_test::WriteFile;

CString Wide(const std::string& path) { return CString(zeqx::Utf8ToWide(path)); }

// Reaches the protected members that hosts do not call.
class OpenNode : public CQXDataNode {
 public:
  using CQXDataNode::CQXDataNode;
  using CQXDataNode::Detech;
  using CQXDataNode::Save;
};

// A section object with a reference held by the test, so that the test can
// watch it while a node holds it too.
class HeldSection {
 public:
  explicit HeldSection(CXTPPropExchangeXMLNode* p) : m_p(p) {}
  ~HeldSection() { m_p->InternalRelease(); }
  // A second reference, for a node to take.
  CXTPPropExchangeXMLNode* Share() {
    m_p->InternalAddRef();
    return m_p;
  }
  CXTPPropExchangeXMLNode* operator->() const { return m_p; }

 private:
  CXTPPropExchangeXMLNode* m_p;
};

TEST(QXDataNode, MissingFileGivesAnEmptyTreeThatTheFirstWriteCreates) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  CQXDataNode node(Wide(file));
  EXPECT_TRUE(node.IsNodeReady());
  EXPECT_STREQ(node.GetNodeName(), L"Boot");
  EXPECT_EQ(node.GetKeyCount(), 0);
  EXPECT_FALSE(FileExists(file));
  node.WriteToFile(L"");
  EXPECT_EQ(ReadXmlTree(file), "Boot{}");
  EXPECT_FALSE(FileExists(file + ".bak"));
}

TEST(QXDataNode, FileThatDoesNotLoadIsKeptBesideItBeforeTheFirstWrite) {
  const std::string contents[] = {"<Other a='1'/>", "not xml at all", "<Boot><A></Boot>", ""};
  for (const std::string& bytes : contents) {
    TempDir dir;
    const std::string file = dir.file("calc.xml");
    WriteFile(file, bytes);
    CQXDataNode node(Wide(file));
    EXPECT_TRUE(node.IsNodeReady()) << bytes;
    EXPECT_STREQ(node.GetNodeName(), L"Boot");
    EXPECT_EQ(node.GetKeyCount(), 0);
    EXPECT_EQ(ReadFile(file), bytes) << "untouched until the next write";
    EXPECT_TRUE(node.SetAt(L"k", 1));
    node.WriteToFile(L"");
    EXPECT_EQ(ReadXmlTree(file), "Boot{k=1}");
    EXPECT_EQ(ReadFile(file + ".bak"), bytes);
  }
}

TEST(QXDataNode, AnEarlierCopyIsNeverReplaced) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  WriteFile(file + ".bak", "the user's own copy");
  WriteFile(file, "broken <");
  CQXDataNode(Wide(file)).WriteToFile(L"");
  WriteFile(file, "broken <");
  CQXDataNode(Wide(file)).WriteToFile(L"");  // the same bytes are kept once
  WriteFile(file, "broken again <");
  CQXDataNode(Wide(file)).WriteToFile(L"");
  EXPECT_EQ(ReadFile(file + ".bak"), "the user's own copy");
  EXPECT_EQ(ReadFile(file + ".bak.1"), "broken <");
  EXPECT_EQ(ReadFile(file + ".bak.2"), "broken again <");
  EXPECT_FALSE(FileExists(file + ".bak.3"));
  EXPECT_EQ(ReadXmlTree(file), "Boot{}");
}

// The copy is as private as the file, and a folder at the copy's name
// neither takes the copy nor lets the write go ahead without one.
TEST(QXDataNode, CopyOfAFileThatDoesNotLoadKeepsItsPermissionsAndFindsAFreeName) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  fs::create_directory(file + ".bak");
  WriteFile(file, "private <");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  CQXDataNode(Wide(file)).WriteToFile(L"");
  EXPECT_TRUE(fs::is_directory(file + ".bak"));
  EXPECT_EQ(ReadFile(file + ".bak.1"), "private <");
  EXPECT_EQ(fs::status(file + ".bak.1").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadXmlTree(file), "Boot{}");
}

// A read-only data file in a writable folder stays as it is, as Windows
// refuses the write; the node reports nothing, so stderr says why.
TEST(QXDataNode, AReadOnlyFileIsNotReplacedAndStderrSaysSo) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string file = dir.file("locked.xml");
  WriteFile(file, "<Boot a=\"1\"/>");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  CQXDataNode node(Wide(file));
  EXPECT_TRUE(node.SetAt(L"b", 2));
  ::testing::internal::CaptureStderr();
  node.WriteToFile(L"");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFile(file), "<Boot a=\"1\"/>");
  EXPECT_EQ(said, "ZeQx data tree: " + file + " was not written (error 5)\n");
}

TEST(QXDataNode, WritingElsewhereKeepsTheNodesOwnFile) {
  TempDir dir;
  const std::string own = dir.file("own.xml");
  const std::string other = dir.file("other.xml");
  CQXDataNode node(Wide(own));
  node.SetAt(L"a", 1);
  node.WriteToFile(Wide(other));
  EXPECT_FALSE(FileExists(own));
  node.SetAt(L"b", 2);
  node.WriteToFile(L"");
  EXPECT_EQ(ReadXmlTree(other), "Boot{a=1}");
  EXPECT_EQ(ReadXmlTree(own), "Boot{a=1,b=2}");
}

TEST(QXDataNode, DestroyingANodeNeverWrites) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  WriteFile(file, "<Boot a='1'/>");
  {
    CQXDataNode node(Wide(file));
    EXPECT_TRUE(node.SetAt(L"a", 2));
    EXPECT_TRUE(node.SetAt(L"b", 3));
  }
  EXPECT_EQ(ReadFile(file), "<Boot a='1'/>");
}

TEST(QXDataNode, ReadingReplacesTheTreeANodeHolds) {
  TempDir dir;
  const std::string first = dir.file("first.xml");
  const std::string second = dir.file("second.xml");
  WriteFile(first, "<Boot a='1'/>");
  WriteFile(second, "<Boot b='2'/>");
  CQXDataNode node(Wide(first));
  node.SetAt(L"c", 3);
  node.ReadFromFile(Wide(second));
  int value = 0;
  EXPECT_FALSE(node.GetAt(L"a", value, -1));
  EXPECT_FALSE(node.GetAt(L"c", value, -1));
  EXPECT_TRUE(node.GetAt(L"b", value, -1));
  EXPECT_EQ(value, 2);
  node.WriteToFile(L"");  // bound to the second file now
  EXPECT_EQ(ReadXmlTree(second), "Boot{b=2}");
  EXPECT_EQ(ReadFile(first), "<Boot a='1'/>");
}

TEST(QXDataNode, DefaultTreeHasNoFile) {
  TempDir dir;
  OpenNode node;
  EXPECT_TRUE(node.IsNodeReady());
  EXPECT_STREQ(node.GetNodeName(), L"Boot");
  node.SetAt(L"a", 1);
  node.WriteToFile(L"");  // no path: nothing is written, nothing fails
  node.Save();
  const std::string file = dir.file("t.xml");
  node.WriteToFile(Wide(file));
  EXPECT_EQ(ReadXmlTree(file), "Boot{a=1}");
}

TEST(QXDataNode, SaveWritesToTheNodesOwnFile) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  OpenNode node(Wide(file).GetString());
  node.SetAt(L"a", 1);
  node.Save();
  EXPECT_EQ(ReadXmlTree(file), "Boot{a=1}");
}

// Every operation on a node with no section object answers as not ready.
void ExpectDetached(OpenNode& node) {
  EXPECT_FALSE(node.IsNodeReady());
  EXPECT_STREQ(node.GetNodeName(), L"");
  EXPECT_EQ(node.GetKeyCount(), 0);
  CString key = L"kept";
  EXPECT_FALSE(node.GetKey(0, key));
  EXPECT_STREQ(key, L"kept");
  EXPECT_FALSE(node.SetAt(L"a", 1));
  EXPECT_FALSE(node.SetAt(0, 1));
  int value = 7;
  EXPECT_FALSE(node.GetAt(L"a", value, 3));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(node.GetAt(0, value, 3));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(node.RemoveKey(L"a"));
  EXPECT_FALSE(node.RemoveKey(0));
  EXPECT_FALSE(node.RemoveAllKey());
  node.WriteToFile(L"");
  node.Save();
  EXPECT_TRUE(node.Detech());
}

TEST(QXDataNode, NodeWithoutASectionObjectIsNotReady) {
  OpenNode node(nullptr, L"/nowhere/calc.xml");
  ExpectDetached(node);

  OpenNode read(L"");
  EXPECT_TRUE(read.IsNodeReady());
  EXPECT_TRUE(read.Detech());
  ExpectDetached(read);
}

TEST(QXDataNode, SectionThatCannotBePreparedStaysWithItsCaller) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  WriteFile(file, "<Boot/>");
  HeldSection root(new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Boot"));
  ASSERT_TRUE(root->LoadFromFile(Wide(file)));
  ASSERT_TRUE(root->OnBeforeExchange());
  HeldSection missing(root->GetSection(L"Missing"));  // loading: no element
  OpenNode node(missing.Share(), Wide(file));
  ExpectDetached(node);
  missing->InternalRelease();  // the reference the node did not take
}

TEST(QXDataNode, DirectionFollowsTheLastNeedAndIsGivenBackOnRelease) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  WriteFile(file, "<Boot a='1'/>");
  HeldSection root(new CXTPPropExchangeXMLNode(TRUE, nullptr, L"Boot"));
  ASSERT_TRUE(root->LoadFromFile(Wide(file)));
  {
    CQXDataNode node(root.Share(), Wide(file));
    EXPECT_TRUE(root->IsLoading());
    EXPECT_EQ(node.GetKeyCount(), 1);
    EXPECT_TRUE(root->IsLoading()) << "counting changes no direction";
    EXPECT_TRUE(node.SetAt(L"b", 2));
    EXPECT_FALSE(root->IsLoading());
    int a = 0;
    EXPECT_TRUE(node.GetAt(L"a", a));
    EXPECT_TRUE(root->IsLoading());
    node.WriteToFile(L"");
    EXPECT_FALSE(root->IsLoading());
  }
  EXPECT_TRUE(root->IsLoading()) << "the direction it had when the node took it";
  EXPECT_EQ(ReadXmlTree(file), "Boot{a=1,b=2}");

  // A node read from a file starts loading; the empty tree starts storing.
  HeldSection storing(new CXTPPropExchangeXMLNode(FALSE, nullptr, L"Boot"));
  {
    CQXDataNode node(storing.Share(), L"");
    int a = 0;
    node.GetAt(L"a", a);
    EXPECT_TRUE(storing->IsLoading());
  }
  EXPECT_FALSE(storing->IsLoading());
}

TEST(QXDataNode, ReadsUtf16Files) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  WriteFile(file, zeqx::EncodeText(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Boot 名称=\"梁 1\" n=\"5\"/>",
                                   zeqx::TextEncoding::Utf16LeBom));
  CQXDataNode node(Wide(file));
  CString name;
  int n = 0;
  EXPECT_TRUE(node.GetAt(L"名称", name));
  EXPECT_TRUE(node.GetAt(L"n", n));
  EXPECT_STREQ(name, L"梁 1");
  EXPECT_EQ(n, 5);
  node.WriteToFile(L"");
  EXPECT_EQ(ReadXmlTree(file), "Boot{名称=梁 1,n=5}");
  EXPECT_FALSE(FileExists(file + ".bak"));
}

// A tree nested deeper than 100 levels is written one element to a line,
// so its file is linear in its size (indented, 10,000 levels took 200 MB).
// The write runs in a child with 64 MB of address space to spare, which
// the indented write exhausted, aborting the host. A tree of 100 levels is
// still indented.
TEST(QXDataNode, ADeepTreeIsWrittenLinearInItsSize) {
  constexpr size_t kMiB = size_t{1} << 20;
  const struct {
    int depth;
    bool indented;
  } cases[] = {{100, true}, {101, false}, {10000, false}};
  for (const auto& c : cases) {
    TempDir dir;
    std::string xml = "<Boot>";
    for (int i = 0; i < c.depth; ++i) xml += "<n k=\"1\">";
    for (int i = 0; i < c.depth; ++i) xml += "</n>";
    xml += "</Boot>";
    WriteFile(dir.file("in.xml"), xml);
    CQXDataNode node(Wide(dir.file("in.xml")));
    const std::string out = dir.file("out.xml");
    EXPECT_EQ(zeqx_test::RunWithLittleMemory(64 * kMiB, [&]() -> std::string {
                node.WriteToFile(Wide(out));
                return FileExists(out) ? "" : "not written (last error " + std::to_string(GetLastError()) + ")";
              }),
              "")
        << c.depth;
    const std::string written = ReadFile(out);
    // The innermost element is on a line of its own, indented or not.
    const size_t innermost = written.find("<n k=\"1\" />");
    ASSERT_NE(innermost, std::string::npos) << c.depth;
    const size_t line = written.rfind('\n', innermost) + 1;
    EXPECT_EQ(innermost - line, c.indented ? size_t(2 * c.depth) : 0u) << c.depth;
    if (!c.indented) {
      EXPECT_LT(written.size(), 2 * xml.size()) << c.depth;
    }
    std::string count;
    EXPECT_EQ(zeqx_test::Run("xmllint --huge --xpath 'count(//n)' " + zeqx_test::ShellQuote(out), &count), 0);
    EXPECT_EQ(count, std::to_string(c.depth) + "\n") << c.depth;
  }
}

// A write or a read that memory cannot hold fails with the last error
// ERROR_NOT_ENOUGH_MEMORY and changes neither the file nor the node: no
// empty tree is bound to a file that did not fit, and nothing is copied.
// Before, std::bad_alloc escaped and aborted the host.
TEST(QXDataNode, RunningOutOfMemoryChangesNeitherTheFileNorTheNode) {
  if (!zeqx_test::CanLimitAddressSpace()) GTEST_SKIP() << "AddressSanitizer cannot run under a small RLIMIT_AS";
  constexpr size_t kMiB = size_t{1} << 20;
  TempDir dir;
  const std::string big = dir.file("big.xml"), small = dir.file("small.xml");
  std::string xml = "<Boot>";
  int children = 0;
  for (; xml.size() < 16 * kMiB; ++children) xml += "<n k=\"12345678901234567890\"/>";
  xml += "</Boot>";
  WriteFile(big, xml);
  WriteFile(small, "<Boot k=\"kept\"/>");
  CQXDataNode wide(Wide(big));
  ASSERT_EQ(wide.GetChildsCount(), children);
  testing::internal::CaptureStderr();
  const std::string failure = zeqx_test::RunWithLittleMemory(4 * kMiB, [&]() -> std::string {
    std::string wrong;
    SetLastError(0);
    wide.WriteToFile(L"");
    if (GetLastError() != ERROR_NOT_ENOUGH_MEMORY) wrong += "write: " + std::to_string(GetLastError()) + "; ";
    CQXDataNode node(Wide(small));
    SetLastError(0);
    node.ReadFromFile(Wide(big));
    if (GetLastError() != ERROR_NOT_ENOUGH_MEMORY) wrong += "read: " + std::to_string(GetLastError()) + "; ";
    CString value;
    if (!node.GetAt(L"k", value) || value != L"kept") wrong += "the node lost its tree; ";
    return wrong;
  });
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(ReadFile(big), xml);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a copy or temporary was left";
  EXPECT_NE(report.find("ReadFromFile ran out of memory"), std::string::npos) << report;
}

}  // namespace

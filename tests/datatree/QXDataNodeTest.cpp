// CQXDataNode's document, file and readiness: reading, writing, binding to
// a section object and the direction it leaves the object in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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
    EXPECT_FALSE(FileExists(file + ".bak")) << "no copy while the file is only read";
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
  EXPECT_EQ(said, "ZeQx data tree: " + file + " was not written (error 5: access is denied)\n");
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

using zeqx_test::Reported;

void ExpectOneLineNaming(const Reported& r, const std::string& file, const std::string& reason) {
  EXPECT_EQ(std::count(r.line.begin(), r.line.end(), '\n'), 1) << r.line;
  EXPECT_EQ(r.line.rfind("ZeQx data tree: ", 0), 0u) << r.line;
  EXPECT_NE(r.line.find(file), std::string::npos) << r.line;
  EXPECT_NE(r.line.find(reason), std::string::npos) << r.line;
}

TEST(QXDataNode, AWriteThatFailsSaysWhyAndAGoodOneClearsTheError) {
  TempDir dir;
  WriteFile(dir.file("plain"), "a file, not a folder");
  struct Case {
    std::string target;
    DWORD error;
    const char* reason;
  } cases[] = {
      {dir.file("missing/calc.xml"), ERROR_PATH_NOT_FOUND, "cannot find the path"},
      {dir.file("plain/calc.xml"), ERROR_WRITE_FAULT, "cannot write"},  // a file where a folder should be
  };
  CQXDataNode node;
  ASSERT_TRUE(node.SetAt(L"k", 1));
  for (const Case& c : cases) {
    const Reported r = zeqx_test::CaptureReport([&] { node.WriteToFile(Wide(c.target)); });
    EXPECT_EQ(r.error, static_cast<DWORD>(c.error)) << c.target;
    ExpectOneLineNaming(r, c.target, c.reason);
    EXPECT_FALSE(FileExists(c.target));
  }
  // Bound to no file and given none.
  const Reported none = zeqx_test::CaptureReport([&] { node.WriteToFile(L""); });
  EXPECT_EQ(none.error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_NE(none.line.find("has no file"), std::string::npos) << none.line;

  const Reported good = zeqx_test::CaptureReport([&] { node.WriteToFile(Wide(dir.file("calc.xml"))); });
  EXPECT_EQ(good.error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(good.line, "");
  EXPECT_EQ(ReadXmlTree(dir.file("calc.xml")), "Boot{k=1}");
}

// Root writes into any folder, so this case needs an ordinary user.
TEST(QXDataNode, AWriteIntoAReadOnlyFolderSaysAccessIsDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  namespace fs = std::filesystem;
  TempDir dir;
  fs::create_directory(dir.file("ro"));
  fs::permissions(dir.file("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  CQXDataNode node;
  const std::string target = dir.file("ro/calc.xml");
  const Reported r = zeqx_test::CaptureReport([&] { node.WriteToFile(Wide(target)); });
  fs::permissions(dir.file("ro"), fs::perms::owner_all);
  EXPECT_EQ(r.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ExpectOneLineNaming(r, target, "access is denied");
}

TEST(QXDataNode, AFileThatIsNotADataTreeIsReportedWhenRead) {
  struct Case {
    const char* bytes;  // NULL: no file
    DWORD error;
    const char* reason;  // NULL: nothing on stderr
  } cases[] = {
      {"<Boot a='1'/>", ERROR_SUCCESS, nullptr},
      {nullptr, ERROR_FILE_NOT_FOUND, nullptr},  // a new tree, not a failure
      {"not xml at all", ERROR_FILE_CORRUPT, "does not load as XML"},
      {"<Boot><A></Boot>", ERROR_FILE_CORRUPT, "does not load as XML"},
      {"<Other a='1'/>", ERROR_FILE_CORRUPT, "root element is not \"Boot\""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string file = dir.file("calc.xml");
    if (c.bytes) WriteFile(file, c.bytes);
    CQXDataNode node;
    const Reported r = zeqx_test::CaptureReport([&] { node.ReadFromFile(Wide(file)); });
    EXPECT_EQ(r.error, static_cast<DWORD>(c.error)) << (c.bytes ? c.bytes : "missing");
    if (c.reason) {
      ExpectOneLineNaming(r, file, c.reason);
      EXPECT_NE(r.line.find("keeps its bytes in " + file + ".bak"), std::string::npos) << "says where: " << r.line;
    } else {
      EXPECT_EQ(r.line, "");
    }
    EXPECT_FALSE(FileExists(file + ".bak"));
  }
}

// The write that replaces the file keeps its bytes however the path is
// spelt, and the same bytes are kept once.
TEST(QXDataNode, TheCopyIsMadeWhenTheFileIsWrittenUnderAnotherSpelling) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  WriteFile(file, "broken <");
  CQXDataNode node(Wide(file));
  node.WriteToFile(Wide(dir.file("sub/../calc.xml")));  // no folder "sub": nothing written
  EXPECT_EQ(ReadFile(file), "broken <");
  std::filesystem::create_directory(dir.file("sub"));
  node.WriteToFile(Wide(dir.file("sub/../calc.xml")));
  EXPECT_EQ(ReadFile(file + ".bak"), "broken <");
  EXPECT_EQ(ReadXmlTree(file), "Boot{}");
  node.WriteToFile(L"");
  EXPECT_FALSE(FileExists(file + ".bak.1"));
}

// With every copy name taken by something else, the bytes could not be
// kept, so the write must not replace them.
TEST(QXDataNode, AFileWhoseBytesCannotBeKeptIsNotReplaced) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  fs::create_directory(file + ".bak");
  for (int n = 1; n < 100; ++n) fs::create_directory(file + ".bak." + std::to_string(n));
  WriteFile(file, "the user's notes <");
  CQXDataNode node(Wide(file));
  ASSERT_TRUE(node.SetAt(L"k", 1));
  const Reported r = zeqx_test::CaptureReport([&] { node.WriteToFile(L""); });
  EXPECT_NE(r.error, static_cast<DWORD>(ERROR_SUCCESS));
  ExpectOneLineNaming(r, file, "not written");
  EXPECT_EQ(ReadFile(file), "the user's notes <");
}

// A file beyond the 512 MB that are loaded opens as an empty tree with
// ERROR_FILE_TOO_LARGE and one line saying so, in a child with far less
// address space than the file: nothing reads it whole, and nothing copies it
// before a write would replace it.
TEST(QXDataNode, AFileBeyondTheSizeLimitOpensAsAnEmptyTreeAndSaysWhy) {
  TempDir dir;
  const std::string file = dir.file("calc.xml");
  WriteFile(file, "<Boot/>");
  ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(zeqx::xml::kMaxXmlFileBytes + 1)), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zeqx_test::RunWithLittleMemory(size_t{256} << 20, [&]() -> std::string {
              CQXDataNode node;
              node.ReadFromFile(Wide(file));
              if (GetLastError() != ERROR_FILE_TOO_LARGE) return "last error " + std::to_string(GetLastError());
              return node.IsNodeReady() && node.GetChildsCount() == 0 && node.GetKeyCount() == 0 ? "" : "no empty tree";
            }),
            "");
  const std::string line = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  EXPECT_NE(line.find(file + " is no data tree (it is larger than the 512 MB"), std::string::npos) << line;
  EXPECT_FALSE(FileExists(file + ".bak"));
}

}  // namespace

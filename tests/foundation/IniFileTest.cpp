// The ini-file cache: case-blind lookups, what a load keeps, writes in the
// caller's spelling, the name and buffer limits, and the message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/IniFile_p.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/LastError.h"
#include "platform/win32/MessageBox.h"
#include "support/Seams.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::TempDir;

// Paths are built as UTF-8 std::string, while CIniFile takes CString, so each path a test hands
// over is widened first.
CString W(const std::string& path) { return CString(zeqx::Utf8ToWide(path)); }

// The order in which GetSection fills its arrays is not part of what is tested, so both sides are
// compared sorted. Keys and values are sorted apart, which means a sorted comparison does not show
// which value belongs to which key; the GetString checks do that.
std::vector<std::wstring> Sorted(const CStringArray& items) {
  std::vector<std::wstring> out;
  for (INT_PTR i = 0; i < items.GetSize(); ++i) out.push_back(items[i].str());
  std::sort(out.begin(), out.end());
  return out;
}

// Records every box instead of showing it.
struct Box {
  std::wstring text, caption;
  UINT type;
};
// While one is alive it holds the process-wide message box handler, and its destructor puts the
// former one back. The handler captures this, so the object must stay where it was constructed.
// Since boxes is declared before m_previous, the vector already exists when the handler is
// installed.
class BoxRecorder {
 public:
  BoxRecorder()
      : m_previous(zeqx::SetMessageBoxHandler([this](const wchar_t* text, const wchar_t* caption, UINT type) {
          // A std::wstring cannot be built from a null pointer, so a null text or caption is
          // recorded as empty.
          boxes.push_back({text ? text : L"", caption ? caption : L"", type});
          // The fixed answer lets a test see that ShowMessage hands the handler's reply back to
          // its caller.
          return IDYES;
        })) {}
  ~BoxRecorder() { zeqx::SetMessageBoxHandler(m_previous); }
  std::vector<Box> boxes;

 private:
  zeqx::MessageBoxHandler m_previous;
};

// GoogleTest constructs a new fixture for each test, so dir starts empty and file names can repeat
// between tests.
class IniFileTest : public ::testing::Test {
 protected:
  // Returns the full path so that a call can be nested in a CIniFile construction. Writing a name
  // again within one test replaces the content, which the table loops rely on.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    zeqx_test::WriteFile(path, text);
    return path;
  }
  TempDir dir;
};

TEST_F(IniFileTest, LookupsIgnoreCaseOfNamesAndKeepCaseOfValues) {
  CIniFile ini(W(Write("a.ini", "[View]\nWidth=Wide Value\nheight=\n[Empty]\n[Ärger]\nGröße=Groß\n")));
  struct Case {
    const wchar_t *key, *section, *expected;
  } cases[] = {
      {L"width", L"VIEW", L"Wide Value"},
      {L"WIDTH", L"view", L"Wide Value"},
      {L"Width", L"View", L"Wide Value"},
      {L"height", L"view", L""},        // an empty value is cached
      {L"missing", L"view", L"(default)"},
      {L"anything", L"Empty", L"(default)"},  // a section without keys is not
      {L"width", L"nosuch", L"(default)"},
      {L"GRÖßE", L"ärger", L"Groß"},      // beyond ASCII
      {nullptr, nullptr, L"(default)"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(ini.GetString(c.key, L"(default)", c.section), c.expected) << (c.key ? c.key : L"NULL");

  CStringArray keys, values;
  EXPECT_EQ(ini.GetSection(L"Empty", keys, values), 0);
  // The cache reports its keys in upper case, whatever the file's spelling, while the values stay
  // as written.
  EXPECT_EQ(ini.GetSection(L"view", keys, values), 2);
  EXPECT_EQ(Sorted(keys), (std::vector<std::wstring>{L"HEIGHT", L"WIDTH"}));
  EXPECT_EQ(Sorted(values), (std::vector<std::wstring>{L"", L"Wide Value"}));
}

TEST_F(IniFileTest, DefaultConstructedCacheHoldsNothing) {
  CIniFile ini;
  CStringArray keys, values;
  // A leftover entry shows that GetSection empties the caller's arrays even when the section is
  // not found.
  keys.Add(L"stale");
  EXPECT_STREQ(ini.GetFile(), L"");
  EXPECT_STREQ(ini.GetString(L"CompanyName", L"d", L"System"), L"d");
  EXPECT_EQ(ini.GetSection(L"System", keys, values), 0);
  EXPECT_EQ(keys.GetSize(), 0);
  EXPECT_FALSE(ini.Load());
}

TEST_F(IniFileTest, ALoadReplacesTheCacheOnlyWhenTheFileListsSections) {
  const std::string missing = dir.file("missing.ini");
  struct Case {
    const char* name;
    const char* text;  // NULL: no file
    // The result of Load and the fate of the old cache are separate. An empty file loads with true
    // yet leaves the old entries, while sections without keys give false and still drop them.
    bool loaded;
    bool keepsOld;
  } cases[] = {
      {"missing", nullptr, false, true},
      {"empty", "", true, true},
      {"comments only", "; nothing here\n\n", true, true},
      {"keys outside a section", "k=v\n", true, true},
      {"sections without keys", "[A]\n[B]\n", false, false},
      {"other sections", "[New]\nk=1\n", true, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a newly filled cache, so an earlier replacement cannot affect the next
    // row.
    CIniFile ini(W(Write("old.ini", "[Old]\nkey=kept\n")));
    const std::string path = c.text ? Write("new.ini", c.text) : missing;
    ini.SetFile(W(path));
    EXPECT_STREQ(ini.GetFile(), W(path)) << c.name;
    EXPECT_EQ(ini.Load(), c.loaded) << c.name;
    EXPECT_STREQ(ini.GetString(L"key", L"gone", L"old"), c.keepsOld ? L"kept" : L"gone") << c.name;
  }
}

TEST_F(IniFileTest, SectionsDifferingInCaseAreCachedOnce) {
  const std::string path = Write("a.ini", "[View]\na=1\n[VIEW]\nb=2\n[view]\nc=3\n");
  CIniFile ini(W(path));
  // One record under VIEW, holding what the file gives for that name.
  CIniSection expected;
  // The expected count comes from reading the same file under the upper-case name, so the test
  // does not fix whether same-named sections are merged or only the first is used. Key a of the
  // first section must be there either way.
  ASSERT_TRUE(CIniFile::ReadSection(L"VIEW", &expected, W(path), true));
  CStringArray keys, values;
  EXPECT_EQ(ini.GetSection(L"View", keys, values), expected.m_mapKeys.GetCount());
  EXPECT_STREQ(ini.GetString(L"A", L"", L"view"), L"1");
}

TEST_F(IniFileTest, WriteStringKeepsTheCallersSpellingInTheFile) {
  const std::string path = Write("a.ini", "[View]\nHeight=10\n");
  CIniFile ini(W(path));
  EXPECT_TRUE(ini.WriteString(L"Width", L"Wide", L"View"));       // cached section
  EXPECT_TRUE(ini.WriteString(L"Colour", L"Red", L"Palette"));    // section not cached
  // Both names differ in case from the file's, yet this must update Height and add no second key,
  // hence the count of 2 below.
  EXPECT_TRUE(ini.WriteString(L"height", L"20", L"VIEW"));        // existing key

  CStringArray keys, values;
  ASSERT_EQ(ini.GetSection(L"view", keys, values), 2);
  EXPECT_EQ(Sorted(keys), (std::vector<std::wstring>{L"HEIGHT", L"WIDTH"}));
  EXPECT_STREQ(ini.GetString(L"width", L"", L"view"), L"Wide");
  EXPECT_STREQ(ini.GetString(L"HEIGHT", L"", L"view"), L"20");
  ASSERT_EQ(ini.GetSection(L"PALETTE", keys, values), 1);
  EXPECT_STREQ(keys[0], L"COLOUR");
  EXPECT_STREQ(values[0], L"Red");

  // Another reader sees the names as they were written.
  std::string out;
  // An independent parser is used because CIniFile looks names up without regard to case and would
  // hide a wrong spelling. Setting optionxform to str stops configparser from lowering the keys,
  // and strict=False lets it accept duplicates.
  ASSERT_EQ(zeqx_test::RunPython(
                "import configparser, sys\n"
                "p = configparser.RawConfigParser(strict=False)\n"
                "p.optionxform = str\n"
                "p.read(sys.argv[1], encoding='utf-8-sig')\n"
                "for s in p.sections():\n"
                "    for k, v in p.items(s): print(s, k, v)\n",
                zeqx_test::ShellQuote(path), &out),
            0);
  EXPECT_NE(out.find("View Width Wide\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Palette Colour Red\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("WIDTH"), std::string::npos) << out;

  CIniFile reread(W(path));
  EXPECT_STREQ(reread.GetString(L"WIDTH", L"", L"view"), L"Wide");
}

TEST_F(IniFileTest, WriteStringReportsAKeyTheFileDidNotTake) {
  struct Case {
    const char* name;
    std::string path;
    const wchar_t* value;
    bool written;
  } cases[] = {
      {"written", Write("a.ini", "[S]\n"), L"v", true},
      {"missing folder", dir.file("nofolder/a.ini"), L"v", false},
      {"line break", Write("b.ini", "[S]\n"), L"v\nw", false},
  };
  for (const Case& c : cases) {
    CIniFile ini(W(c.path));
    EXPECT_EQ(ini.WriteString(L"k", c.value, L"S"), c.written) << c.name;
    EXPECT_STREQ(ini.GetString(L"k", L"", L"s"), c.value) << c.name;  // the cache changes all the same
    // A second object reads the file anew, so it tells what reached the disk apart from what only
    // the first cache holds. After a refused line break the key must be absent, not cut to "v".
    CIniFile reread(W(c.path));
    EXPECT_STREQ(reread.GetString(L"k", L"(none)", L"s"), c.written ? c.value : L"(none)") << c.name;
  }
}

TEST_F(IniFileTest, EmptyNamesHideNoOtherSectionOrKey) {
  // Names travel in lists that end at an empty text, so an empty section or key name could pass
  // for the end of the list and hide [A] or x behind it.
  CIniFile ini(W(Write("a.ini", "[]\nk=v\n[A]\n=first\nx=1\n")));
  EXPECT_STREQ(ini.GetString(L"x", L"-", L"a"), L"1");
  CStringArray keys, values;
  EXPECT_EQ(ini.GetSection(L"A", keys, values), 1);
}

TEST_F(IniFileTest, WriteStringWithoutAPathChangesOnlyTheCache) {
  CIniFile ini;
  EXPECT_FALSE(ini.WriteString(L"Key", L"Value", L"Section"));
  EXPECT_STREQ(ini.GetString(L"key", L"", L"section"), L"Value");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(IniFileTest, ALoadReadsAtMost40957CharactersOfNamesAnd40959OfAValue) {
  // "First" and 4999 names of 11 characters, each with its terminator, and
  // the list's own: the names of sections 1 to 3412 fit in 40957.
  std::string text = "[First]\nlong=" + std::string(50000, 'v') + "\n";
  char name[32];
  for (int i = 1; i < 5000; ++i) {
    // The padding to four digits keeps every name at 11 characters, on which the limit depends.
    // "First" takes 6 with its terminator and 3412 names take 12 each: 6 + 40944 = 40950. One more
    // would need 40962, so Section3413 falls on the edge and is left unchecked.
    snprintf(name, sizeof name, "[Section%04d]\nk=%d\n", i, i);
    text += name;
  }
  CIniFile ini(W(Write("big.ini", text)));
  EXPECT_EQ(ini.GetString(L"long", L"", L"First").GetLength(), 40959);
  EXPECT_STREQ(ini.GetString(L"k", L"-", L"Section3412"), L"3412");
  EXPECT_STREQ(ini.GetString(L"k", L"-", L"Section3414"), L"-");
  EXPECT_STREQ(ini.GetString(L"k", L"-", L"Section4999"), L"-");
}

TEST(IniFileSplit, SplitMultiStringStopsAtTheEmptyText) {
  struct Case {
    // The lists are built with an explicit length because a plain literal would stop at its first
    // null character. In the third one, y lies behind the empty text and must not be reached.
    std::wstring list;
    std::vector<std::wstring> texts;
  } cases[] = {
      {std::wstring(L"a\0bb\0\0", 6), {L"a", L"bb"}},
      {std::wstring(L"\0", 1), {}},
      {std::wstring(L"x\0\0y\0\0", 6), {L"x"}},
  };
  for (Case& c : cases) {
    CStringArray out;
    out.Add(L"stale");
    EXPECT_EQ(CIniFile::SplitMultiString(c.list.data(), out), static_cast<int>(c.texts.size()));
    std::vector<std::wstring> got;
    for (INT_PTR i = 0; i < out.GetSize(); ++i) got.push_back(out[i].str());
    EXPECT_EQ(got, c.texts);
  }
}

TEST(IniFileMessage, ShowMessageStylesFromFlags) {
  // Letters count in either case, and the icon values are added, not combined by OR: "XX" gives
  // 0x2000 + 0x10 + 0x10 = 0x2020. The yes/no style enters once, so "yn" and "Nope" both give
  // 0x2004.
  struct Case {
    const wchar_t* flags;
    UINT style;
  } cases[] = {
      {L"X", 0x2010}, {L"YN!", 0x2034}, {L"yn", 0x2004}, {L"", 0x2000}, {L"XX", 0x2020},
      {L"?i", 0x2060}, {L"Nope", 0x2004}, {nullptr, 0x2000},
  };
  for (const Case& c : cases) {
    BoxRecorder recorder;
    EXPECT_EQ(CIniFile::ShowMessage(nullptr, L"text", c.flags), IDYES);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].type, c.style) << (c.flags ? c.flags : L"NULL");
    EXPECT_EQ(recorder.boxes[0].caption, L"提示！");
    EXPECT_EQ(recorder.boxes[0].text, L"text");
  }
}

using IniFileAllocation = IniFileTest;

TEST_F(IniFileAllocation, AFailedAllocationShowsTheSizeAndKeepsTheCache) {
  CIniFile ini(W(Write("old.ini", "[Old]\nkey=kept\n")));
  // 103 bytes: the message names 123.
  const std::string path = Write("new.ini", "[New]\nk=" + std::string(94, 'v') + "\n");
  // 6 bytes for the section line, 2 for "k=", 94 for the value and 1 for the line break make 103.
  // The size named in the message is 20 more.
  ASSERT_EQ(std::filesystem::file_size(path), 103u);
  BoxRecorder recorder;
  {
    // Allocation fails only inside this block; the old cache is filled before it, and the checks
    // run after it.
    zeqx_test::ScopedFailingArrays failing;
    ini.SetFile(W(path));
    // Load returns true although nothing was read, so its result alone does not reveal a failed
    // allocation.
    EXPECT_TRUE(ini.Load());
  }
  // SetFile reads the file by itself and Load reads it again, so each shows one box.
  ASSERT_EQ(recorder.boxes.size(), 2u);
  EXPECT_EQ(recorder.boxes[0].text, L"ini文件分配内存错！\n[123]字节");
  EXPECT_EQ(recorder.boxes[0].caption, L"提示！");
  EXPECT_EQ(recorder.boxes[0].type, 0x2010u);
  EXPECT_STREQ(ini.GetString(L"key", L"", L"Old"), L"kept");
  EXPECT_STREQ(ini.GetString(L"k", L"none", L"New"), L"none");
}

// The section-name array is no longer than the names a load reads (40957
// characters), so a large file is no allocation failure and shows no box.
// A 2 GiB file (sparse) is refused by the profile functions for its size.
// A 100 MB one, in a child whose address space one and a half characters
// per byte would exceed, runs out of memory in the profile read instead:
// the load fails, still without the box.
TEST_F(IniFileAllocation, ALoadAsksForNoMoreNamesThanItReads) {
  constexpr size_t kMiB = size_t{1} << 20;
  const std::string huge = Write("huge.ini", "");
  std::filesystem::resize_file(huge, 2048 * kMiB);
  {
    BoxRecorder recorder;
    CIniFile ini(W(huge));
    EXPECT_FALSE(ini.Load());
    // The recorder was installed before ini was constructed, so this covers the constructor's own
    // load as well as the explicit one.
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
  }
  // AddressSanitizer cannot run under a small RLIMIT_AS.
  if (!zeqx_test::CanLimitAddressSpace()) return;
  const std::string big = Write("big.ini", "");
  std::filesystem::resize_file(big, 100 * kMiB);
  // The callback reports a failure as text and success as an empty string. With four-byte wchar_t,
  // one and a half characters per byte would take 100 * 1.5 * 4 = 600 MiB, well over the 256 MiB
  // limit.
  EXPECT_EQ(zeqx_test::RunWithLittleMemory(256 * kMiB, [&]() -> std::string {
              BoxRecorder recorder;
              CIniFile ini;
              ini.SetFile(W(big));
              if (!recorder.boxes.empty()) return "the allocation failed";
              return GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? "" : "last error " + std::to_string(GetLastError());
            }),
            "");
}

}  // namespace

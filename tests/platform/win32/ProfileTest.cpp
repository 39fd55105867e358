// The profile functions: the documented reading and buffer rules as a
// table, the list forms, integers, and writes that keep a file's encoding,
// line ends, comments and order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "Writers.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Profile.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::ReadFile;
using zeqx_test::TempDir;
using zeqx_test::WriteFile;

const char kSample[] =
    "; leading comment\n"
    "orphan=before any section\n"
    "[View]\n"
    "  Width  =  640  \n"
    "Title=\"  quoted  \"\n"
    "Single='x'\n"
    "Mixed=\"x'\n"
    "Empty=\n"
    "NoEquals\n"
    ";Hidden=1\n"
    "Dup=first\n"
    "dup=second\n"
    "Path=C:\\a\\b ; not a comment\n"
    "[ Spaced ]\n"
    "k=v\n"
    "[view]\n"
    "Width=999\n"
    "Later=only in the second [view]\n"
    "[中文]\n"
    "名=值\n";

class Profile : public ::testing::Test {
 protected:
  std::wstring Path(const std::string& name) const { return zeqx::Utf8ToWide(m_dir.file(name)); }
  std::wstring Sample() const {
    WriteFile(m_dir.file("sample.ini"), kSample);
    return Path("sample.ini");
  }
  TempDir m_dir;
};

// The list in a buffer as texts, up to its double terminator.
std::vector<std::wstring> Split(const wchar_t* list) {
  std::vector<std::wstring> out;
  for (const wchar_t* p = list; *p; p += out.back().size() + 1) out.emplace_back(p);
  return out;
}

TEST_F(Profile, ReadingRules) {
  const std::wstring file = Sample();
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* fallback;
    DWORD size;
    const wchar_t* text;
    DWORD result;
  } cases[] = {
      {L"View", L"Width", L"d", 64, L"640", 3},          // blanks around name and value trimmed
      {L"VIEW", L"wIdTh", L"d", 64, L"640", 3},          // case-blind
      {L"View", L"Title", L"d", 64, L"  quoted  ", 10},  // one pair of quotes stripped
      {L"View", L"Single", L"d", 64, L"x", 1},           // single quotes too
      {L"View", L"Mixed", L"d", 64, L"\"x'", 3},         // unmatched quotes stay
      {L"View", L"Empty", L"d", 64, L"", 0},             // present but empty: not the default
      {L"View", L"NoEquals", L"d", 64, L"", 0},          // a line without '=' is a key
      {L"View", L";Hidden", L"d", 64, L"d", 1},          // comment lines are no keys
      {L"View", L"DUP", L"d", 64, L"first", 5},          // the first duplicate wins
      {L"View", L"Later", L"d", 64, L"d", 1},            // the first section of a name is the one read
      {L"View", L"Path", L"d", 64, L"C:\\a\\b ; not a comment", 22},
      {L"Spaced", L"k", L"d", 64, L"v", 1},  // blanks inside the brackets trimmed
      {L"中文", L"名", L"d", 64, L"值", 1},
      {L"View", L"Absent", L"def  ", 64, L"def", 3},    // the default loses its trailing blanks
      {L"View", L"Absent", L"  def", 64, L"  def", 5},  // but keeps its leading ones
      {L"View", L"Absent", nullptr, 64, L"", 0},
      {L"Nowhere", L"Width", L"d", 64, L"d", 1},
      {L"", L"orphan", L"d", 64, L"d", 1},       // lines before a section belong to none
      {L"View", L"Title", L"d", 5, L"  qu", 4},  // cut to size - 1, returns size - 1
      {L"View", L"Width", L"d", 4, L"640", 3},   // exactly fits
      {L"View", L"Width", L"d", 1, L"", 0},
      {L"View", L"Absent", L"default", 4, L"def", 3},  // the default is cut the same way
  };
  for (const Case& c : cases) {
    wchar_t buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    const DWORD result = GetPrivateProfileStringW(c.section, c.key, c.fallback, buffer, c.size, file.c_str());
    const std::string what =
        zeqx::WideToUtf8(c.section) + "/" + zeqx::WideToUtf8(c.key) + " size " + std::to_string(c.size);
    EXPECT_EQ(result, c.result) << what;
    EXPECT_STREQ(buffer, c.text) << what;
  }
  wchar_t untouched = L'#';
  EXPECT_EQ(GetPrivateProfileStringW(L"View", L"Width", L"d", &untouched, 0, file.c_str()), 0u);
  EXPECT_EQ(untouched, L'#');

  wchar_t buffer[16];
  const std::wstring missing = Path("missing.ini");
  EXPECT_EQ(GetPrivateProfileStringW(L"View", L"Width", L"fallback", buffer, 16, missing.c_str()), 8u);
  EXPECT_STREQ(buffer, L"fallback");
}

TEST_F(Profile, ListsAndTheirCutting) {
  const std::wstring file = Sample();
  wchar_t buffer[256];
  // Section names, in file order, duplicates included.
  DWORD n = GetPrivateProfileSectionNamesW(buffer, 256, file.c_str());
  EXPECT_EQ(Split(buffer), (std::vector<std::wstring>{L"View", L"Spaced", L"view", L"中文"}));
  EXPECT_EQ(n, 4u + 1 + 6 + 1 + 4 + 1 + 2 + 1);  // every text with its NUL, not the final NUL
  EXPECT_EQ(buffer[n], L'\0');
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, L"ignored", L"d", buffer, 256, file.c_str()), n);

  // Key names of a section.
  n = GetPrivateProfileStringW(L"view", nullptr, L"d", buffer, 256, file.c_str());
  EXPECT_EQ(Split(buffer), (std::vector<std::wstring>{L"Width", L"Title", L"Single", L"Mixed", L"Empty", L"NoEquals",
                                                      L"Dup", L"dup", L"Path"}));
  EXPECT_EQ(GetPrivateProfileStringW(L"Nowhere", nullptr, L"d", buffer, 256, file.c_str()), 0u);
  EXPECT_EQ(buffer[0], L'\0');

  // key=value lines of a section: values keep their quotes.
  n = GetPrivateProfileSectionW(L"VIEW", buffer, 256, file.c_str());
  const std::vector<std::wstring> lines = Split(buffer);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], L"Width=640");
  EXPECT_EQ(lines[1], L"Title=\"  quoted  \"");
  EXPECT_EQ(lines[5], L"NoEquals");

  // A list that does not fit: the last text cut, two NULs, size - 2.
  struct Cut {
    DWORD size;
    std::vector<std::wstring> texts;
    DWORD result;
  } cuts[] = {
      {12, {L"View", L"Space"}, 10},
      {13, {L"View", L"Spaced"}, 11},  // whole, but no room for the final NUL
      {14, {L"View", L"Spaced"}, 12},  // the next name does not start
      {7, {L"View"}, 5},
      {6, {L"View"}, 4},
      {5, {L"Vie"}, 3},
      {2, {}, 0},
      {1, {}, 0},
  };
  for (const Cut& c : cuts) {
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, c.size, file.c_str()), c.result) << c.size;
    EXPECT_EQ(Split(buffer), c.texts) << c.size;
    EXPECT_EQ(buffer[c.size - 1], L'\0') << c.size;
    if (c.size >= 2) {
      EXPECT_EQ(buffer[c.size - 2], L'\0') << c.size;
    }
  }
  // An empty name would end a list early; it is left out.
  WriteFile(m_dir.file("empty-names.ini"), "[]\nk=v\n[A]\n=first\nx=1\n");
  const std::wstring emptyNames = Path("empty-names.ini");
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 256, emptyNames.c_str()), 2u);
  EXPECT_EQ(Split(buffer), std::vector<std::wstring>{L"A"});
  EXPECT_EQ(GetPrivateProfileStringW(L"A", nullptr, L"", buffer, 256, emptyNames.c_str()), 2u);
  EXPECT_EQ(Split(buffer), std::vector<std::wstring>{L"x"});
  EXPECT_EQ(GetPrivateProfileStringW(L"", L"k", L"", buffer, 256, emptyNames.c_str()), 1u);  // still readable

  // Empty lists.
  const std::wstring missing = Path("missing.ini");
  buffer[0] = buffer[1] = L'#';
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 256, missing.c_str()), 0u);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(GetPrivateProfileSectionW(L"View", buffer, 256, missing.c_str()), 0u);
}

TEST_F(Profile, Integers) {
  WriteFile(m_dir.file("n.ini"),
            "[N]\nplain=42\nblank=  7 \nsign=-3\nplus=+5\ntail=12abc\nword=abc\nempty=\nhex=0x1F\n"
            "octal=0o17\nbinary=0b101\nzero=0\nleadzero=010\nbig=4294967297\n");
  const std::wstring file = Path("n.ini");
  struct Case {
    const wchar_t* key;
    UINT value;
  } cases[] = {
      {L"plain", 42}, {L"blank", 7},  {L"sign", UINT(-3)}, {L"plus", 5}, {L"tail", 12},
      {L"word", 0},   {L"empty", 99}, {L"absent", 99},     {L"hex", 31}, {L"octal", 15},
      {L"binary", 5}, {L"zero", 0},   {L"leadzero", 10},   {L"big", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileIntW(L"n", c.key, 99, file.c_str()), c.value) << zeqx::WideToUtf8(c.key);
  EXPECT_EQ(GetPrivateProfileIntW(L"N", L"plain", 99, Path("missing.ini").c_str()), 99u);
}

TEST_F(Profile, WritesKeepTheRestOfTheFile) {
  const std::string original =
      "; settings\r\n"
      "[View]\r\n"
      "Width=640\r\n"
      "; about height\r\n"
      "Height=480\r\n"
      "\r\n"
      "[Other]\r\n"
      "a=1\r\n"
      "[Other]\r\n"
      "b=2";  // no line end at the end
  WriteFile(m_dir.file("w.ini"), original);
  const std::wstring file = Path("w.ini");
  const wchar_t* f = file.c_str();

  EXPECT_TRUE(WritePrivateProfileStringW(L"view", L"WIDTH", L"800", f));  // the file's spelling stays
  EXPECT_TRUE(WritePrivateProfileStringW(L"View", L"Depth", L"3", f));    // after the section's last key
  EXPECT_TRUE(WritePrivateProfileStringW(L"New", L"Key", L"值", f));      // a new section at the end
  EXPECT_EQ(ReadFile(m_dir.file("w.ini")),
            "; settings\r\n[View]\r\nWidth=800\r\n; about height\r\nHeight=480\r\nDepth=3\r\n\r\n"
            "[Other]\r\na=1\r\n[Other]\r\nb=2\r\n[New]\r\nKey=值\r\n");
  wchar_t buffer[16];
  GetPrivateProfileStringW(L"VIEW", L"width", L"", buffer, 16, f);
  EXPECT_STREQ(buffer, L"800");

  EXPECT_TRUE(WritePrivateProfileStringW(L"View", L"height", nullptr, f));  // a NULL value deletes the key
  EXPECT_TRUE(WritePrivateProfileStringW(L"View", L"Nothing", nullptr, f));
  EXPECT_TRUE(WritePrivateProfileStringW(L"OTHER", nullptr, nullptr, f));  // a NULL key deletes the section
  EXPECT_EQ(ReadFile(m_dir.file("w.ini")),
            "; settings\r\n[View]\r\nWidth=800\r\n; about height\r\nDepth=3\r\n\r\n[New]\r\nKey=值\r\n");
  EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, f));  // the flush
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, L"k", L"v", f));
  EXPECT_FALSE(WritePrivateProfileStringW(L"View", L"k", L"two\nlines", f));

  // An independent reader sees what the profile functions see.
  std::string out;
  EXPECT_EQ(zeqx_test::RunPython("import configparser,sys\n"
                                 "c=configparser.ConfigParser()\n"
                                 "c.read(sys.argv[1],encoding='utf-8')\n"
                                 "print(c['View']['width'],c['New']['key'])",
                                 zeqx_test::ShellQuote(m_dir.file("w.ini")), &out),
            0);
  EXPECT_EQ(out, "800 值\n");
}

// A read-only ini file in a writable folder is refused as Windows refuses
// it, never replaced by a rename; a missing folder is no file to create.
TEST_F(Profile, RefusedWritesLeaveTheFileAndSayWhy) {
  const std::wstring file = Sample();
  ASSERT_EQ(::chmod(m_dir.file("sample.ini").c_str(), 0444), 0);
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(L"View", L"Width", L"1", file.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadFile(m_dir.file("sample.ini")), kSample);
  wchar_t value[16];
  EXPECT_EQ(GetPrivateProfileStringW(L"View", L"Width", L"", value, 16, file.c_str()), 3u);
  EXPECT_STREQ(value, L"640");

  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"k", L"v", Path("missing/new.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Profile, NewFilesAndEncodings) {
  const std::wstring fresh = Path("fresh.ini");
  EXPECT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"中", fresh.c_str()));
  EXPECT_EQ(ReadFile(m_dir.file("fresh.ini")), "[S]\nk=中\n");  // UTF-8 without BOM, LF
  EXPECT_TRUE(WritePrivateProfileStringW(L"S", nullptr, nullptr, Path("never.ini").c_str()));
  EXPECT_FALSE(zeqx_test::FileExists(m_dir.file("never.ini")));  // deleting nothing creates nothing
  EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"k", L"v", Path("no/such/folder.ini").c_str()));

  struct Case {
    zeqx::TextEncoding encoding;
    const wchar_t* value;
    const char* codec;  // Python's name for the encoding the file must have afterwards
  } cases[] = {
      {zeqx::TextEncoding::Utf8Bom, L"新", "utf-8-sig"},
      {zeqx::TextEncoding::Utf16LeBom, L"新", "utf-16-le"},
      {zeqx::TextEncoding::Utf16BeBom, L"新", "utf-16-be"},
      {zeqx::TextEncoding::Cp936, L"新", "gbk"},
      // A character that code page 936 lacks moves the file to UTF-8 rather than lose it.
      {zeqx::TextEncoding::Cp936, L"€ ✓", "utf-8-sig"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("e.ini");
    WriteFile(path, zeqx::EncodeText(L"[节]\n旧=值\n", c.encoding));
    const std::wstring file = zeqx::Utf8ToWide(path);
    wchar_t buffer[16];
    GetPrivateProfileStringW(L"节", L"旧", L"", buffer, 16, file.c_str());
    EXPECT_STREQ(buffer, L"值");
    EXPECT_TRUE(WritePrivateProfileStringW(L"节", L"新", c.value, file.c_str()));
    // Python decodes the file strictly, BOM included where there is one, and
    // prints it back as UTF-8.
    std::string out;
    EXPECT_EQ(zeqx_test::RunPython("import sys\n"
                                   "b=open(sys.argv[1],'rb').read()\n"
                                   "bom={'utf-8-sig':b'\\xef\\xbb\\xbf','utf-16-le':b'\\xff\\xfe','utf-16-be':b'"
                                   "\\xfe\\xff'}.get(sys.argv[2],b'')\n"
                                   "assert b.startswith(bom)\n"
                                   "sys.stdout.write(b[len(bom):].decode(sys.argv[2]))",
                                   zeqx_test::ShellQuote(path) + " " + c.codec, &out),
              0)
        << c.codec;
    EXPECT_EQ(out, zeqx::WideToUtf8(std::wstring(L"[节]\n旧=值\n新=") + c.value + L"\n")) << c.codec;
  }
}

TEST_F(Profile, AFileThatIsNotTextInItsEncodingIsNeverRewritten) {
  // Each file holds bytes its encoding lacks; rewriting it would turn them
  // into '?' or U+FFFD in a line the write does not touch.
  const std::vector<std::string> files = {
      std::string("[S]\nk=1\nraw=\xFF\n"),                       // neither UTF-8 nor code page 936
      std::string("\xEF\xBB\xBF[S]\nk=1\nraw=\xC3\n"),          // a UTF-8 BOM, then a broken sequence
      zeqx::EncodeText(L"[S]\nk=1\n", zeqx::TextEncoding::Utf16LeBom) + "x",  // UTF-16 with an odd byte
  };
  for (const std::string& bytes : files) {
    TempDir dir;
    const std::string path = dir.file("bad.ini");
    WriteFile(path, bytes);
    const std::wstring file = zeqx::Utf8ToWide(path);
    EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", 0, file.c_str()), 1u);  // still read
    EXPECT_FALSE(WritePrivateProfileStringW(L"S", L"k", L"2", file.c_str()));
    EXPECT_EQ(ReadFile(path), bytes);
  }
}

TEST_F(Profile, AnEditByAnotherProgramIsSeen) {
  const std::string path = m_dir.file("edit.ini");
  const std::wstring file = Path("edit.ini");
  WriteFile(path, "[S]\nk=1\n");
  EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", 0, file.c_str()), 1u);
  WriteFile(path, "[S]\nk=22\n");
  EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", 0, file.c_str()), 22u);
  std::remove(path.c_str());
  EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", 7, file.c_str()), 7u);
}

// A snapshot reads one version of a file for the whole scope: an edit by
// another program shows only after it, the scope's own writes at once.
TEST_F(Profile, ASnapshotSeesOneVersionAndItsOwnWrites) {
  const std::string path = m_dir.file("snap.ini");
  const std::wstring file = Path("snap.ini");
  const std::wstring other = Path("other.ini");
  WriteFile(path, "[S]\nk=1\n");
  {
    const zeqx::ProfileSnapshot snapshot;
    EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", 0, file.c_str()), 1u);
    WriteFile(path, "[S]\nk=22\n");
    EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", 0, file.c_str()), 1u);
    {
      const zeqx::ProfileSnapshot inner;  // nested scopes share the outer one
    }
    std::remove(path.c_str());
    EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", 0, file.c_str()), 1u);

    EXPECT_TRUE(WritePrivateProfileStringW(L"S", L"n", L"5", other.c_str()));
    EXPECT_EQ(GetPrivateProfileIntW(L"S", L"n", 0, other.c_str()), 5u);
    EXPECT_TRUE(WritePrivateProfileStringW(L"S", L"n", L"6", other.c_str()));
    EXPECT_EQ(GetPrivateProfileIntW(L"S", L"n", 0, other.c_str()), 6u);
  }
  EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", 7, file.c_str()), 7u);
  WriteFile(path, "[S]\nk=3\n");
  EXPECT_EQ(GetPrivateProfileIntW(L"S", L"k", 0, file.c_str()), 3u);
}

TEST_F(Profile, TwoProcessesWritingOneFileLoseNothing) {
  const std::wstring file = Path("shared.ini");
  const int perProcess = 150;
  EXPECT_TRUE(zeqx_test::RunWriters(2, [&](int p) {
    for (int i = 0; i < perProcess; ++i) {
      const std::wstring key = L"p" + std::to_wstring(p) + L"_" + std::to_wstring(i);
      if (!WritePrivateProfileStringW(p == 0 ? L"Even" : L"Odd", key.c_str(), key.c_str(), file.c_str())) return false;
    }
    return true;
  }));
  std::vector<wchar_t> buffer(1 << 16);
  for (const wchar_t* section : {L"Even", L"Odd"}) {
    GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    EXPECT_EQ(Split(buffer.data()).size(), size_t(perProcess));
  }
}

// A file beyond the size limit reads as a missing one and refuses writes,
// with ERROR_FILE_TOO_LARGE; one that memory cannot hold fails the call
// with ERROR_NOT_ENOUGH_MEMORY. Each runs in a child with little address
// space, which an escaped allocation failure would abort; the file is
// never changed. (Sparse files: their size costs no disk.)
TEST_F(Profile, AFileTooLargeOrBeyondMemoryFailsTheCallAndStaysAsItIs) {
  constexpr size_t kMiB = size_t{1} << 20;
  const struct {
    const char* name;
    size_t size, headroom;
    DWORD error;
    DWORD length;  // of what a string read gives: the default, or nothing
  } cases[] = {
      {"huge.ini", 1024 * kMiB, 512 * kMiB, ERROR_FILE_TOO_LARGE, 3},
      {"big.ini", 96 * kMiB, 128 * kMiB, ERROR_NOT_ENOUGH_MEMORY, 0},
  };
  for (const auto& c : cases) {
    // Without a limit the second file is read: AddressSanitizer cannot run
    // under a small RLIMIT_AS.
    if (c.error == ERROR_NOT_ENOUGH_MEMORY && !zeqx_test::CanLimitAddressSpace()) continue;
    const std::string path = m_dir.file(c.name);
    WriteFile(path, "");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.size)), 0);
    const std::wstring file = Path(c.name);
    testing::internal::CaptureStderr();
    const std::string failure = zeqx_test::RunWithLittleMemory(c.headroom, [&]() -> std::string {
      std::string wrong;
      const auto expect = [&](bool ok, const char* what) {
        if (!ok) wrong += std::string(what) + " (last error " + std::to_string(GetLastError()) + "); ";
      };
      for (int round = 0; round < 2; ++round) {  // the second from what the first remembered
        wchar_t value[16] = L"stale";
        SetLastError(0);
        expect(GetPrivateProfileStringW(L"S", L"k", L"def", value, 16, file.c_str()) == c.length &&
                   std::wstring(value) == (c.length ? L"def" : L"") && GetLastError() == c.error,
               "string read");
      }
      SetLastError(0);
      expect(GetPrivateProfileIntW(L"S", L"k", 7, file.c_str()) == 7 && GetLastError() == c.error, "integer read");
      SetLastError(0);
      expect(!WritePrivateProfileStringW(L"S", L"k", L"v", file.c_str()) && GetLastError() == c.error, "write");
      return wrong;
    });
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure, "") << c.name;
    EXPECT_EQ(std::filesystem::file_size(path), c.size) << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), &c - cases + 1)
        << "a temporary file was left";
    if (c.error == ERROR_FILE_TOO_LARGE) {
      EXPECT_NE(report.find(path), std::string::npos) << report;
      EXPECT_EQ(report.find(path), report.rfind(path)) << "said more than once: " << report;
    }
  }
}

}  // namespace

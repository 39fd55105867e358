// The registry functions over hive files: the Windows calling rules, round
// trips of every value type through the export format, the merged classes
// view, refusal of a hive that does not parse, and writers in several
// processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Writers.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/Registry.h"
#include "support/TestSupport.h"

namespace {

using zeqx_test::ReadFile;
using zeqx_test::ScopedEnv;
using zeqx_test::TempDir;
using zeqx_test::WriteFile;

// Runs the registry calls against hive files in a temporary folder and checks both the returned
// values and the text of the files. The fixture points ZEQX_REGISTRY_DIR at its own folder, so a
// test starts without hives, and keys are opened only after that. Value data travels as raw bytes:
// Utf16 and Sz build them low byte first, Set stores them and Get reads them back for comparison.
// Other tests put a prepared hive in place before opening a root, or write from threads, from two
// processes and from a child that is killed.
std::string Utf16(const std::wstring& text) {
  std::string out;
  for (char16_t u : zeqx::WideToUtf16(text)) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// The terminator is part of the stored data, so it counts in the size: Sz(L"x") is the four bytes
// 78 00 00 00.
std::string Sz(const std::wstring& text) { return Utf16(text + L'\0'); }

// GoogleTest builds a new fixture for each test, so hives written by one test are not found by the
// next.
class Registry : public ::testing::Test {
 protected:
  // The folder is looked up when a root is opened, so the variable has to be set before the test
  // body runs.
  Registry() : m_env("ZEQX_REGISTRY_DIR", m_dir.path().c_str()) {}

  // The path alone says nothing about the file: in a new folder it exists only after a change
  // through the calls or a WriteFile by the test.
  std::string Hkcu() const { return m_dir.file("HKCU.reg"); }
  std::string Hklm() const { return m_dir.file("HKLM.reg"); }

  // Opens the key if it exists and creates it otherwise; disposition tells which. A failure is
  // recorded with EXPECT, since ASSERT cannot be used in a function that returns a value, and the
  // test goes on with whatever handle came back. The caller closes the key.
  static HKEY Create(HKEY root, const wchar_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key,
                              disposition),
              ERROR_SUCCESS);
    return key;
  }

  // Hands back the status unchecked, because several tests expect a refusal. The length is that of
  // the string, so embedded NULs, odd byte counts and missing terminators reach the call
  // unchanged. Text needs Sz, or it is stored without a terminator.
  static LONG Set(HKEY key, const wchar_t* name, DWORD type, const std::string& data) {
    return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
  }

  // The value's type and bytes; an empty type of -1 when it cannot be read.
  static std::pair<DWORD, std::string> Get(HKEY key, const wchar_t* name) {
    // Asks twice: a null buffer yields the size, then the second call copies the bytes. If the
    // value grew in between, the second call would fail and the result would read as unreadable.
    // The final resize follows the size that the copy reported.
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {DWORD(-1), ""};
    std::string data(size, '\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
      return {DWORD(-1), ""};
    data.resize(size);
    return {type, data};
  }

  // Must stay ahead of m_env: members are built in order of declaration, and the constructor
  // passes this folder's path to m_env. Destruction runs the other way, so the variable is given
  // up before the folder.
  TempDir m_dir;
  ScopedEnv m_env;
};

TEST_F(Registry, CreateOpenQuerySetOnBothHives) {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    // A value other than null, so that the check below proves a failed open clears the handle.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(root, L"SOFTWARE\\Zel Kor", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);

    DWORD disposition = 0;
    HKEY key = Create(root, L"SOFTWARE\\Zel Kor\\\\", &disposition);  // empty names are skipped
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    EXPECT_EQ(Set(key, L"ProductName", REG_SZ, Sz(L"产品")), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Without the trailing separators the path leads to the same key, so it is now opened rather
    // than created.
    key = Create(root, L"SOFTWARE\\Zel Kor", &disposition);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExW(root, L"SOFTWARE\\Zel Kor", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"ProductName", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(size, 6u);  // two UTF-16 units and the terminator, as stored

    std::vector<BYTE> buffer(16, 0xAA);
    // Four bytes are too few for the six stored. The call fails but still reports the size needed,
    // which a caller can use to allocate and ask again.
    size = 4;
    EXPECT_EQ(RegQueryValueExW(key, L"ProductName", nullptr, &type, buffer.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(buffer[0], 0xAA);  // nothing copied into a short buffer
    // The size is both input and output: the failed call left 6 in it. Setting 16 gives the real
    // capacity, and the copy must bring it back down to 6.
    size = 16;
    EXPECT_EQ(RegQueryValueExW(key, L"ProductName", nullptr, &type, buffer.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + size), Sz(L"产品"));
    EXPECT_EQ(RegQueryValueExW(key, L"Absent", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A null name means the key's default value, which is absent until it is set.
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // An empty sub-key opens the key itself; on a root key, the root.
    HKEY same = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key, L"", 0, KEY_READ, &same), ERROR_SUCCESS);
    EXPECT_EQ(Get(same, L"productname").second, Sz(L"产品"));
    RegCloseKey(same);
    ASSERT_EQ(RegOpenKeyExW(root, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS);
    // No new handle was made for the root, so there is nothing to close here, unlike the handle
    // for the empty sub-key above.
    EXPECT_EQ(same, root);
    RegCloseKey(key);
  }
  EXPECT_NE(ReadFile(Hklm()).find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zel Kor]"), std::string::npos);
  EXPECT_NE(ReadFile(Hkcu()).find("[HKEY_CURRENT_USER\\SOFTWARE\\Zel Kor]"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(Hkcu().c_str(), &st), 0);
  // The mask drops the file type bits. What remains must be read and write for the owner and
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A read-only hive is refused as Windows refuses the write, and stays as
// it was; a hive that cannot be changed still reads.
TEST_F(Registry, AReadOnlyHiveRefusesChanges) {
  HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Zel Kor");
  ASSERT_EQ(Set(key, L"kept", REG_SZ, Sz(L"old")), ERROR_SUCCESS);
  const std::string before = ReadFile(Hkcu());
  // The key was opened for writing while the file could still be changed. The refusal therefore
  // has to come from the file's state at the moment of the write, not from the access asked for at
  // the open.
  ASSERT_EQ(::chmod(Hkcu().c_str(), 0400), 0);
  EXPECT_EQ(Set(key, L"kept", REG_SZ, Sz(L"new")), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadFile(Hkcu()), before);
  EXPECT_EQ(Get(key, L"kept"), std::make_pair(DWORD(REG_SZ), Sz(L"old")));
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, CallingErrors) {
  HKEY key = Create(HKEY_CURRENT_USER, L"A");
  DWORD size = 0;
  BYTE byte;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  // A buffer without a size gives the call no way to know how much it may write, so it is refused
  // before the value is looked up.
  EXPECT_EQ(RegQueryValueExW(key, L"x", nullptr, nullptr, &byte, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(0x1234), L"x", nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
  // The line break is refused in the name only; the same characters in a value's data are accepted
  // and survive the file, as a later test shows.
  EXPECT_EQ(Set(key, L"two\nlines", REG_SZ, Sz(L"x")), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle is recognised as such, so closing twice gives an error code.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

  // A hive folder that cannot exist reads as empty and refuses changes.
  WriteFile(m_dir.file("file"), "");
  // Hides the fixture's folder until the end of the test. The path names a plain file, so no hive
  // can be found or created beneath it: opening finds no key, creating cannot write.
  ScopedEnv env("ZEQX_REGISTRY_DIR", m_dir.file("file").c_str());
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"A", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_CANTWRITE);
}

TEST_F(Registry, NamesAreCaseBlindInFullUnicode) {
  HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Ärger\\Größe");
  EXPECT_EQ(Set(key, L"Straße", REG_SZ, Sz(L"1")), ERROR_SUCCESS);
  // Letters are matched one for one. ß is not opened into ss, so the six letters of Straße and the
  // seven of STRASSE name two values.
  EXPECT_EQ(Set(key, L"STRASSE", REG_SZ, Sz(L"2")), ERROR_SUCCESS);  // not the same name
  EXPECT_EQ(Set(key, L"ΣΊΣΥΦΟΣ", REG_SZ, Sz(L"3")), ERROR_SUCCESS);
  RegCloseKey(key);
  // Fails for the same reason: GRÖSSE has six letters and Größe five. The next line keeps the ß
  // and changes only the case of the other letters, which matches.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\ärger\\GRÖSSE", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\ärger\\GRÖßE", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(Get(key, L"straße").second, Sz(L"1"));
  EXPECT_EQ(Get(key, L"σίσυφοσ").second, Sz(L"3"));
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // Straße, STRASSE and the Greek name. Folding ß to ss would have merged the first two and left
  // 2.
  EXPECT_EQ(values, 3u);
  RegCloseKey(key);
  // The key keeps the spelling it was created with.
  EXPECT_NE(ReadFile(Hkcu()).find("[HKEY_CURRENT_USER\\Software\\Ärger\\Größe]"), std::string::npos);
}

TEST_F(Registry, EveryTypeAndOddNamesSurviveTheFile) {
  struct Case {
    const wchar_t* name;
    DWORD type;
    std::string data;
  };
  // The explicit length keeps the count independent of any NUL; other entries below need this, as
  // a plain literal would stop at its first zero byte.
  const std::string eight("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  std::string many;
  // The cast wraps after 255, so the data runs through every byte value once and then from 0 to 43
  // again.
  for (int i = 0; i < 300; ++i) many += static_cast<char>(i);
  // Several entries do not fit their type: text without a terminator, a REG_SZ of three bytes, a
  // REG_DWORD of one. They must come back byte for byte, neither padded nor completed. The multi
  // entry has nine units: "one" and "two" with a NUL each, then the NUL that ends the list.
  const std::vector<Case> cases = {
      {L"", REG_SZ, Sz(L"default")},
      {L"plain", REG_SZ, Sz(L"C:\\Program Files\\\"Zel Kor\"\\")},
      {L"中文 \"名\" \\ [x]=y", REG_SZ, Sz(L"中文值；@=\"")},
      {L"empty", REG_SZ, Sz(L"")},
      {L"unterminated", REG_SZ, Utf16(L"abc")},
      {L"odd bytes", REG_SZ, std::string("a\0b", 3)},
      {L"line break", REG_SZ, Sz(L"one\r\ntwo")},
      {L"inner nul", REG_SZ, Sz(std::wstring(L"a\0b", 3))},
      {L"expand", REG_EXPAND_SZ, Sz(L"%HOME%\\x")},
      {L"multi", REG_MULTI_SZ, Utf16(std::wstring(L"one\0two\0\0", 9))},
      {L"binary", REG_BINARY, many},
      {L"no bytes", REG_BINARY, ""},
      {L"dword", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
      {L"short dword", REG_DWORD, std::string("\x01", 1)},
      {L"qword", REG_QWORD, eight},
      {L"none", REG_NONE, "\x01"},
      {L"custom type", 0x12345, "xyz"},
  };
  HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Types\\名前 \"q\" ]");
  for (const Case& c : cases) ASSERT_EQ(Set(key, c.name, c.type, c.data), ERROR_SUCCESS) << zeqx::WideToUtf8(c.name);
  RegCloseKey(key);

  // Another folder with a copy of the file: parsed afresh.
  TempDir copy;
  WriteFile(copy.file("HKCU.reg"), ReadFile(Hkcu()));
  ScopedEnv env("ZEQX_REGISTRY_DIR", copy.path().c_str());
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Types\\名前 \"q\" ]", 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const Case& c : cases) {
    const auto got = Get(key, c.name);
    EXPECT_EQ(got.first, c.type) << zeqx::WideToUtf8(c.name);
    EXPECT_EQ(got.second, c.data) << zeqx::WideToUtf8(c.name);
  }
  RegCloseKey(key);
  const std::string text = ReadFile(copy.file("HKCU.reg"));
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  // The four bytes 78 56 34 12 are stored low byte first, so the file shows them as the number
  // 12345678.
  EXPECT_NE(text.find("\"dword\"=dword:12345678\n"), std::string::npos);
  EXPECT_NE(text.find("@=\"default\"\n"), std::string::npos);
  EXPECT_NE(text.find("\"plain\"=\"C:\\\\Program Files\\\\\\\"Zel Kor\\\"\\\\\"\n"), std::string::npos);
  // An expandable string is written as bytes under its type number, 2. The % and H of %HOME%
  // become 25,00 and 48,00.
  EXPECT_NE(text.find("\"expand\"=hex(2):25,00,48,00"), std::string::npos);
  EXPECT_NE(text.find("\"qword\"=hex(b):01,02,03,04,05,06,07,08\n"), std::string::npos);
}

TEST_F(Registry, ReadsARegistryEditorExport) {
  // UTF-16LE with a BOM and CRLF, as the registry editor writes it, with
  // comments, continued hex lines and an import's deletions.
  const std::wstring text =
      L"Windows Registry Editor Version 5.00\r\n\r\n"
      L"; exported\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zel Kor\\ZeQX]\r\n"
      L"@=\"默认\"\r\n"
      L"\"ProductId\"=\"12abc\"\r\n"
      L"\"Path\"=\"D:\\\\Prod\\\\\"\r\n"
      L"\"Count\"=dword:0000002a\r\n"
      L"\"List\"=hex(7):61,00,00,00,62,00,\\\r\n"
      L"  00,00,00,00\r\n"
      L"\"Gone\"=\"x\"\r\n"
      L"\"Gone\"=-\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\r\n"
      L"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\r\n";
  // EncodeText supplies the byte order mark, which the last check of this test looks for after a
  // change.
  WriteFile(Hklm(), zeqx::EncodeText(text, zeqx::TextEncoding::Utf16LeBom));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\zel kor\\zeqx", 0, KEY_READ, &key), ERROR_SUCCESS);
  // A null name reaches the value that the file writes as @.
  EXPECT_EQ(Get(key, nullptr).second, Sz(L"默认"));
  EXPECT_EQ(Get(key, L"ProductId").second, Sz(L"12abc"));
  EXPECT_EQ(Get(key, L"Path").second, Sz(L"D:\\Prod\\"));
  EXPECT_EQ(Get(key, L"Count"), std::make_pair(DWORD(REG_DWORD), std::string("\x2a\0\0\0", 4)));
  // The bytes of both lines join into ten, which are five units: a, NUL, b, NUL, NUL. A reader
  // that ended the value at the backslash would return only six bytes.
  EXPECT_EQ(Get(key, L"List"), std::make_pair(DWORD(REG_MULTI_SZ), Utf16(std::wstring(L"a\0b\0\0", 5))));
  // Lines apply in order, so the minus removes the value set just above it. The minus before a key
  // name does the same to the whole key.
  EXPECT_EQ(Get(key, L"Gone").first, DWORD(-1));
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Old", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

  // A change keeps the export's encoding.
  key = Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\New");
  RegCloseKey(key);
  const std::string bytes = ReadFile(Hklm());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
}

TEST_F(Registry, EnumerateQueryInfoAndDelete) {
  HKEY parent = Create(HKEY_CURRENT_USER, L"Software\\Enum");
  // Creating gamma\deep also creates gamma, which gives the parent three direct sub-keys; deep is
  // not counted among them.
  for (const wchar_t* name : {L"beta", L"Alpha", L"gamma\\deep"}) RegCloseKey(Create(parent, name));
  Set(parent, L"v", REG_BINARY, "12345");
  Set(parent, L"longer name", REG_SZ, Sz(L"x"));

  DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  FILETIME time{};
  ASSERT_EQ(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName, &maxData,
                             nullptr, &time),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  // Name lengths are in characters without the terminator: Alpha and gamma have 5, and "longer
  // name" below has 11.
  EXPECT_EQ(maxSub, 5u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxName, 11u);
  // Data is measured in bytes: the binary value has 5, while the one-letter text takes 4 with its
  // terminator.
  EXPECT_EQ(maxData, 5u);
  // A FILETIME counts 100-nanosecond steps from 1601, so a present-day time has a high half other
  // than zero.
  EXPECT_NE(time.dwHighDateTime, 0u);

  std::vector<std::wstring> names;
  wchar_t name[16];
  for (DWORD i = 0;; ++i) {
    // Set anew in each round, because the call replaces the capacity with the length of the name
    // found. Reusing that would make the next longer name fail.
    DWORD length = 16;
    const LONG status = RegEnumKeyExW(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(length, std::wcslen(name));
    names.push_back(name);
  }
  // The order is by name, not by creation: beta was created before Alpha.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}));
  DWORD length = 5;  // "Alpha" needs 6 with its terminator
  EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  EXPECT_EQ(RegDeleteKeyW(parent, L"gamma"), ERROR_ACCESS_DENIED);  // it has a sub-key
  // Sub-keys have to go first. Only once deep is deleted can gamma be deleted, and a third attempt
  // finds nothing.
  EXPECT_EQ(RegDeleteKeyW(parent, L"gamma\\deep"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(parent, L"gamma"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(parent, L"gamma"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(parent, L"V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(parent, L"v"), ERROR_FILE_NOT_FOUND);
  // An empty path names the root itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED);

  // A handle to a key that is deleted meanwhile.
  HKEY beta = Create(parent, L"beta");
  EXPECT_EQ(RegDeleteKeyW(parent, L"BETA"), ERROR_SUCCESS);
  // The handle outlives its key. Using it reports the deletion instead of bringing the key back,
  // and it still has to be closed.
  EXPECT_EQ(Set(beta, L"x", REG_SZ, Sz(L"x")), ERROR_KEY_DELETED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyExW(beta, L"child", 0, nullptr, 0, KEY_WRITE, nullptr, &child, nullptr), ERROR_KEY_DELETED);
  RegCloseKey(beta);
  RegCloseKey(parent);
}

TEST_F(Registry, ClassesRootOverlaysTheUserOnTheMachine) {
  HKEY machine = Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.dwg");
  Set(machine, nullptr, REG_SZ, Sz(L"AutoCAD.Drawing"));
  Set(machine, L"Content Type", REG_SZ, Sz(L"application/acad"));
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.dxf"));
  // Spelled in capitals on the user's side, so the view has to match the two keys without regard
  // to case.
  HKEY user = Create(HKEY_CURRENT_USER, L"Software\\Classes\\.DWG");
  Set(user, nullptr, REG_SZ, Sz(L"ZeQX.Drawing"));
  RegCloseKey(user);
  RegCloseKey(machine);
  // Kept to prove at the end that no write or delete through the merged view reached the machine's
  // file.
  const std::string machineHive = ReadFile(Hklm());

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".dwg", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(Get(key, nullptr).second, Sz(L"ZeQX.Drawing"));              // the user's wins
  EXPECT_EQ(Get(key, L"Content Type").second, Sz(L"application/acad"));  // the machine's shows through
  // A write through the classes view is the user's own.
  EXPECT_EQ(Set(key, L"Content Type", REG_SZ, Sz(L"x-zeqx")), ERROR_SUCCESS);
  // Removes the user's value written just before, which uncovers the machine's. The second delete
  // finds only that one and is refused.
  EXPECT_EQ(RegDeleteValueW(key, L"Content Type"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, L"Content Type"), ERROR_ACCESS_DENIED);  // the machine's stays
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".dxf", 0, KEY_READ, &key), ERROR_SUCCESS);
  // Only the machine has .dxf, so this write has to create the key on the user's side. Four bytes
  // of 01 appear in the file as dword:01010101.
  EXPECT_EQ(Set(key, L"PerUser", REG_DWORD, std::string(4, '\1')), ERROR_SUCCESS);
  RegCloseKey(key);

  DWORD subKeys = 0;
  ASSERT_EQ(RegQueryInfoKeyW(HKEY_CLASSES_ROOT, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 2u);  // .dwg once, .dxf
  EXPECT_EQ(ReadFile(Hklm()), machineHive);
  EXPECT_NE(ReadFile(Hkcu()).find("[HKEY_CURRENT_USER\\Software\\Classes\\.dxf]\n\"PerUser\"=dword:01010101"),
            std::string::npos);
}

TEST_F(Registry, TheFolderIsReadWhenARootIsOpened) {
  TempDir other;
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Here"));
  {
    // With the variable pointing elsewhere, the same root shows another, empty hive. When the
    // scope ends, the first folder counts again and the key is found.
    ScopedEnv env("ZEQX_REGISTRY_DIR", other.path().c_str());
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Here", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  }
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Here", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // An external edit is seen by the next read.
  WriteFile(Hkcu(), "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Edited]\n");
  // The file was replaced behind the library's back, so the answer must come from its new content
  // and not from what was read before.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Here", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Edited", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(Registry, AHiveThatDoesNotParseIsRefusedReportedOnceAndKept) {
  std::string tooDeep;
  // Each round adds one level, giving a key path 600 deep, which has to be refused as well as
  // plain syntax errors.
  for (int i = 0; i < 600; ++i) tooDeep += "\\k";
  // In order: no header, a value ahead of any key, a name whose quote does not close, a digit that
  // is not hexadecimal, the other root's key, a continued line with nothing after it, and a path
  // nested too deep.
  const std::vector<std::string> broken = {
      "not a hive\n",
      "Windows Registry Editor Version 5.00\n\"before\"=\"any key\"\n",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"open=\"x\n",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"b\"=hex:1g\n",
      "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01,\\\n",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER" + tooDeep + "]\n",
  };
  for (const std::string& bytes : broken) {
    WriteFile(Hkcu(), bytes);
    // Capturing spans all three failing calls, so the single report is counted across them. The
    // file is replaced in every round, and each new content has to be reported again.
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_READ, &key), ERROR_BADDB) << bytes;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"B", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_BADDB);
    EXPECT_EQ(Set(HKEY_CURRENT_USER, L"x", REG_SZ, Sz(L"x")), ERROR_BADDB);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(Hkcu()), std::string::npos) << report;
    // Equal first and last positions mean one occurrence. The check before it is needed, since two
    // searches that find nothing would also be equal.
    EXPECT_EQ(report.find(Hkcu()), report.rfind(Hkcu())) << "reported more than once: " << report;
    EXPECT_EQ(ReadFile(Hkcu()), bytes);
  }
  // The machine's hive is another file and goes on working.
  HKEY key = Create(HKEY_LOCAL_MACHINE, L"Fine");
  RegCloseKey(key);
}

// A hive beyond the size limit fails every call with ERROR_FILE_TOO_LARGE,
// also once it has been seen (never as a hive that does not parse), and is
// reported once; one that memory cannot hold fails the call with
// ERROR_NOT_ENOUGH_MEMORY. Each runs in a child with little address space,
// which an escaped allocation failure would abort; the hive stays as it is.
TEST_F(Registry, AHiveTooLargeOrBeyondMemoryFailsTheCallAndStaysAsItIs) {
  constexpr size_t kMiB = size_t{1} << 20;
  // The first hive is larger than its headroom, so loading it would run out of memory; getting the
  // size error shows that the size is judged first. The second passes the size limit but needs
  // more than the headroom allows.
  const struct {
    size_t size, headroom;
    LONG error;
  } cases[] = {
      {1024 * kMiB, 512 * kMiB, ERROR_FILE_TOO_LARGE},
      {96 * kMiB, 128 * kMiB, ERROR_NOT_ENOUGH_MEMORY},
  };
  for (const auto& c : cases) {
    // Without a limit the second hive is read: AddressSanitizer cannot run
    // under a small RLIMIT_AS.
    if (c.error == ERROR_NOT_ENOUGH_MEMORY && !zeqx_test::CanLimitAddressSpace()) continue;
    WriteFile(Hkcu(), "");
    // Stretches the empty file to the wanted size. The added range reads as zeros and takes up
    // little or no disk space.
    ASSERT_EQ(::truncate(Hkcu().c_str(), static_cast<off_t>(c.size)), 0);
    testing::internal::CaptureStderr();
    // Failed expectations in the child would not count in this process, so the lambda gathers them
    // as text. An empty string means that every call gave the expected error.
    const std::string failure = zeqx_test::RunWithLittleMemory(c.headroom, [&]() -> std::string {
      std::string wrong;
      const auto expect = [&](LONG result, const char* what) {
        if (result != c.error) wrong += std::string(what) + " gave " + std::to_string(result) + "; ";
      };
      HKEY key = nullptr;
      expect(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_READ, &key), "open");
      expect(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_READ, &key), "open again");
      expect(RegCreateKeyExW(HKEY_CURRENT_USER, L"B", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), "create");
      expect(Set(HKEY_CURRENT_USER, L"x", REG_SZ, Sz(L"x")), "set");
      return wrong;
    });
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure, "") << c.size;
    EXPECT_EQ(std::filesystem::file_size(Hkcu()), c.size);
    if (c.error == ERROR_FILE_TOO_LARGE) {
      EXPECT_NE(report.find(Hkcu()), std::string::npos) << report;
      EXPECT_EQ(report.find(Hkcu()), report.rfind(Hkcu())) << "reported more than once: " << report;
    }
  }
}

TEST_F(Registry, AHiveThatIsNotTextInItsEncodingIsReadButNeverRewritten) {
  // Written again, the other value would come back with '?' or U+FFFD in it.
  const std::string head = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"k\"=dword:00000001\n";
  // The damaged bytes sit outside the value k, so k can be read and the test can ask for a change
  // that does not concern them.
  const std::vector<std::string> hives = {
      head + "\"raw\"=\"\xFF\"\n",  // neither UTF-8 nor code page 936
      "\xEF\xBB\xBF" + head + "\"raw\"=\"\xC3\"\n",  // a UTF-8 BOM, then a broken sequence
      zeqx::EncodeText(zeqx::Utf8ToWide(head), zeqx::TextEncoding::Utf16LeBom) + "x",  // UTF-16 with an odd byte
  };
  for (const std::string& bytes : hives) {
    WriteFile(Hkcu(), bytes);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"A", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(Get(key, L"k").second, std::string("\1\0\0\0", 4));
    // Capturing starts after the open and the read, so the report checked below has to come from
    // the refused write.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Set(key, L"k", REG_DWORD, std::string(4, '\2')), ERROR_BADDB);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(Hkcu()), std::string::npos);
    EXPECT_EQ(ReadFile(Hkcu()), bytes);
    RegCloseKey(key);
  }
}

TEST_F(Registry, ThreadsWritingAtOnceLoseNothing) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop goes on changing it while the thread runs. Each thread opens a
    // handle of its own and uses names that start with its number, so no two writes share a value.
    threads.emplace_back([t] {
      HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Threads");
      for (int i = 0; i < 25; ++i) {
        const std::wstring name = std::to_wstring(t) + L"_" + std::to_wstring(i);
        EXPECT_EQ(Set(key, name.c_str(), REG_SZ, Sz(name)), ERROR_SUCCESS);
        // Read back while the other threads write, so a change of theirs that dropped this value
        // would show here at once.
        EXPECT_EQ(Get(key, name.c_str()).second, Sz(name));
      }
      RegCloseKey(key);
    });
  }
  for (std::thread& thread : threads) thread.join();
  HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Threads");
  DWORD values = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  // Four threads with 25 names each. A write based on an outdated copy of the hive would lose some
  // of them.
  EXPECT_EQ(values, 100u);
  RegCloseKey(key);
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
  const int perProcess = 500;
  // perProcess needs no capture, being a constant known at compile time. Each writer opens its own
  // handle and reports trouble through its return value.
  EXPECT_TRUE(zeqx_test::RunWriters(2, [](int p) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Race", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return false;
    for (int i = 0; i < perProcess; ++i) {
      const std::wstring name = L"p" + std::to_wstring(p) + L"_" + std::to_wstring(i);
      if (Set(key, name.c_str(), REG_SZ, Sz(name)) != ERROR_SUCCESS) return false;
    }
    return true;
  }));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Race", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  // 500 values from each writer, under names that differ by the writer's number, so 1000 must
  // remain.
  EXPECT_EQ(values, DWORD(2 * perProcess));
  EXPECT_EQ(Get(key, L"p1_499").second, Sz(L"p1_499"));
  RegCloseKey(key);
}

TEST_F(Registry, AWriterKilledMidwayLeavesAHiveThatParses) {
  // The child uses this pipe to say that it has written enough to be killed.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Killed", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    const std::string big(4000, 'x');
    // The loop has no end, so the child never returns into the test framework; only the signal
    // stops it.
    for (int i = 0;; ++i) {
      Set(key, (L"v" + std::to_wstring(i)).c_str(), REG_BINARY, big);
      // Sent once v0 to v20 are written, so 21 values are known to be complete before the parent
      // goes on.
      if (i == 20) (void)!write(ready[1], "r", 1);
    }
  }
  // With the parent's write end closed, a child that dies early makes the read return 0 and the
  // test fail, instead of waiting forever.
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  // Gives the child time to go on writing, so that the signal arrives while it is busy.
  usleep(50000);
  kill(pid, SIGKILL);
  int status = 0;
  // Waits until the child is really gone, so the hive is not read while it may still be changing.
  waitpid(pid, &status, 0);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Killed", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_GT(values, 20u);
  // The names run from v0 without gaps, so the count is enough to find them all. A value of any
  // other length would be a write that was only half kept.
  for (DWORD i = 0; i < values; ++i) EXPECT_EQ(Get(key, (L"v" + std::to_wstring(i)).c_str()).second.size(), 4000u);
  // And the next writer carries on.
  EXPECT_EQ(Set(key, L"after", REG_SZ, Sz(L"x")), ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace

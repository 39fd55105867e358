// Per-user settings: the key path, the stored texts and their REG_SZ bytes,
// typed reads, the 4096-byte read limit, the buffer overload, and reads of
// what was never set. Each test has a registry folder of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/QXKey.h"
#include "foundation/QXKey_p.h"
#include "platform/base/TextCodec.h"
#include "platform/win32/RegKey.h"
#include "support/TestSupport.h"

namespace {

// Points the registry at a temporary folder, so a test starts without a settings key and leaves
// the user's own settings alone. Tests write through QX::SetQXKey and read back either through
// QX::GetQXKey, by way of Stored, or as raw bytes through RawValue, which keeps an error shared by
// both QX calls from hiding itself.
class QXKeyTest : public ::testing::Test {
 protected:
  // The initializer of registry needs the path of dir, so dir has to stay declared before it:
  // members are built in the order of their declaration.
  QXKeyTest() : registry("ZEQX_REGISTRY_DIR", dir.path().c_str()) {}

  // The value's type and raw data, straight from the registry.
  static bool RawValue(const wchar_t* name, DWORD& type, std::string& data) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Zel Kor", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
      return false;
    // Far more room than these tests need; the largest value they store is 4098 bytes.
    data.assign(65536, '\0');
    // Goes in as the room in the buffer and comes back as the number of bytes read, to which data
    // is then cut.
    DWORD size = static_cast<DWORD>(data.size());
    const LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    data.resize(size);
    return result == ERROR_SUCCESS;
  }
  static CString Stored(const wchar_t* name) {
    // The result of GetQXKey is dropped here. A failed read leaves this marker in place, which
    // tells a missing value from a stored empty text.
    CString text(L"(unset)");
    QX::GetQXKey(name, text);
    return text;
  }

  zeqx_test::TempDir dir;
  zeqx_test::ScopedEnv registry;
};

// The path ends in two backslashes because the product and version parts after the company are
// empty. The write below shows that the value still lands directly in the company's key.
TEST_F(QXKeyTest, TheKeyPathIsTheCompanyWithTwoEmptyParts) {
  EXPECT_STREQ(GetQXKeyRegPath(), L"SOFTWARE\\Zel Kor\\\\");
  EXPECT_STREQ(GetRegCompanyName(), L"Zel Kor");
  EXPECT_STREQ(GetRegSoftName(), L"");
  EXPECT_STREQ(GetRegVersion(), L"");

  ASSERT_TRUE(QX::SetQXKey(L"Layer", L"Axis"));
  // The value lands in HKEY_CURRENT_USER\SOFTWARE\Zel Kor of the hive file.
  std::string out;
  // The hive file is read by a separate script, not through the registry calls. It decodes UTF-16
  // when a byte order mark is there and UTF-8 otherwise, remembers the last line that starts with
  // a bracket, and prints it with the "Layer" line, so the key and the value are checked together.
  ASSERT_EQ(zeqx_test::RunPython(
                "import sys\n"
                "raw = open(sys.argv[1], 'rb').read()\n"
                "text = raw.decode('utf-16') if raw[:2] in (b'\\xff\\xfe', b'\\xfe\\xff') else raw.decode('utf-8-sig')\n"
                "key = None\n"
                "for line in text.splitlines():\n"
                "    if line.startswith('['): key = line\n"
                "    elif line.startswith('\"Layer\"='): print(key, line)\n",
                zeqx_test::ShellQuote(dir.file("HKCU.reg")), &out),
            0);
  EXPECT_EQ(out, "[HKEY_CURRENT_USER\\SOFTWARE\\Zel Kor] \"Layer\"=\"Axis\"\n");
}

// Whatever text a double is stored as, it reads back as the same double.
TEST_F(QXKeyTest, DoublesReadBackExactly) {
  // Six decimals would turn 1e-7 into 0.000000 and cut 0.1234567 to 0.123457. 5e-324 is the
  // smallest double above zero.
  const double values[] = {2.5, 0.1, 1e-7, 0.1234567, 3.14159265, -1e300, 1e-300, 123456789.125, 5e-324, -0.0};
  for (const double value : values) {
    ASSERT_TRUE(QX::SetQXKey(L"real", value)) << value;
    double back = 99;
    ASSERT_TRUE(QX::GetQXKey(L"real", back)) << value;
    EXPECT_EQ(back, value) << Stored(L"real").GetString();
    // The comparison above takes -0.0 and 0.0 as equal, so the sign is checked on its own.
    EXPECT_EQ(std::signbit(back), std::signbit(value)) << value;
  }
}

TEST_F(QXKeyTest, TypedWritesStoreTheirTextAsRegSz) {
  struct Case {
    const wchar_t* name;
    // Lambdas without captures convert to this plain pointer, and the argument inside each one
    // picks the SetQXKey overload under test.
    bool (*write)(const wchar_t*);
    const wchar_t* text;
  } cases[] = {
      {L"d1", [](const wchar_t* n) { return QX::SetQXKey(n, 2.5); }, L"2.500000"},
      // "%f" wherever it reads back as the same double, else the shortest
      // text that does: six decimals would lose these.
      {L"d2", [](const wchar_t* n) { return QX::SetQXKey(n, 0.0000004); }, L"4e-07"},
      {L"d3", [](const wchar_t* n) { return QX::SetQXKey(n, 3.14159265); }, L"3.14159265"},
      {L"d4", [](const wchar_t* n) { return QX::SetQXKey(n, 0.1); }, L"0.100000"},
      {L"d5", [](const wchar_t* n) { return QX::SetQXKey(n, 1e-7); }, L"1e-07"},
      {L"d6", [](const wchar_t* n) { return QX::SetQXKey(n, 0.1234567); }, L"0.1234567"},
      {L"i", [](const wchar_t* n) { return QX::SetQXKey(n, -5); }, L"-5"},
      {L"t", [](const wchar_t* n) { return QX::SetQXKey(n, true); }, L"True"},
      {L"f", [](const wchar_t* n) { return QX::SetQXKey(n, false); }, L"False"},
      {L"s", [](const wchar_t* n) { return QX::SetQXKey(n, L"Ünïcode 😀"); }, L"Ünïcode 😀"},
      {L"e", [](const wchar_t* n) { return QX::SetQXKey(n, L""); }, L""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.write(c.name)) << c.name;
    EXPECT_STREQ(Stored(c.name), c.text) << c.name;
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RawValue(c.name, type, data)) << c.name;
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // UTF-16 code units and the terminator: the emoji takes two units.
    EXPECT_EQ(data, zeqx::TextToRegData(c.text)) << c.name;
  }
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(RawValue(L"i", type, data));
  // Three UTF-16 units of two bytes, low byte first: '-', '5' and the terminator. The literal is
  // split because "\05" would be read as one octal escape, and the length is given because the
  // text holds zero bytes.
  EXPECT_EQ(data, std::string("-\0" "5\0" "\0\0", 6));
}

// The same stored text is read as a double, an integer and a flag. Conversion stops at the first
// character that does not fit, so "12abc" gives 12 and "abc" gives 0, yet the calls still return
// true: the result tells that the value was found, not that it was a number. The text "1" is not a
// true flag.
TEST_F(QXKeyTest, TypedReadsUseTheCRuntimeAndACaseBlindTrue) {
  struct Case {
    const wchar_t* text;
    double real;
    int integer;
    bool flag;
  } cases[] = {
      {L"2.500000", 2.5, 2, false},  {L"0.000000", 0.0, 0, false}, {L"3.141593", 3.141593, 3, false},
      {L"-5", -5.0, -5, false},      {L"12abc", 12.0, 12, false},  {L"abc", 0.0, 0, false},
      {L"True", 0.0, 0, true},       {L"TRUE", 0.0, 0, true},      {L"true", 0.0, 0, true},
      {L"False", 0.0, 0, false},     {L"1", 1.0, 1, false},        {L"yes", 0.0, 0, false},
      {L"", 0.0, 0, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(QX::SetQXKey(L"v", c.text));
    double real = 99;
    int integer = 99;
    // Starts as the opposite of the wanted flag, so a read that returns true without writing
    // fails. The 99s above serve the same end.
    bool flag = !c.flag;
    EXPECT_TRUE(QX::GetQXKey(L"v", real)) << c.text;
    EXPECT_TRUE(QX::GetQXKey(L"v", integer)) << c.text;
    EXPECT_TRUE(QX::GetQXKey(L"v", flag)) << c.text;
    EXPECT_DOUBLE_EQ(real, c.real) << c.text;
    EXPECT_EQ(integer, c.integer) << c.text;
    EXPECT_EQ(flag, c.flag) << c.text;
  }
}

TEST_F(QXKeyTest, TextsUpTo2047CharactersReadBack) {
  // 2047 characters and the terminator are 2048 units, or 4096 bytes, which just fits. One
  // character more makes 4098 bytes.
  const CString fits(L'x', 2047);
  const CString tooLong(L'y', 2048);
  ASSERT_TRUE(QX::SetQXKey(L"fits", fits.GetString()));
  ASSERT_TRUE(QX::SetQXKey(L"long", tooLong.GetString()));
  EXPECT_STREQ(Stored(L"fits"), fits);

  CString text(L"before");
  double real = 1.5;
  // The read fails as a whole instead of giving a cut text, and the caller's variables keep what
  // they held.
  EXPECT_FALSE(QX::GetQXKey(L"long", text));
  EXPECT_FALSE(QX::GetQXKey(L"long", real));
  EXPECT_STREQ(text, L"before");
  EXPECT_EQ(real, 1.5);
  // The whole text is stored all the same.
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(RawValue(L"long", type, data));
  EXPECT_EQ(data.size(), 4098u);
}

// The length counts wide characters with the terminator, so nine digits need 10 and a length of 9
// copies nothing at all. 0x80000000 is refused although it is larger than needed; as a signed
// 32-bit number it would be negative.
TEST_F(QXKeyTest, TheBufferOverloadCopiesOnlyWhatFitsWithItsTerminator) {
  ASSERT_TRUE(QX::SetQXKey(L"nine", L"123456789"));
  struct Case {
    unsigned int length;
    bool copied;
  } cases[] = {{10, true}, {9, false}, {0, false}, {0x80000000u, false}};
  for (const Case& c : cases) {
    wchar_t buffer[12];
    // The filler makes any write visible, including one past the terminator.
    std::wmemset(buffer, L'#', 12);
    EXPECT_EQ(QX::GetQXKey(L"nine", buffer, c.length), c.copied) << c.length;
    // Compares the whole buffer. The explicit 12 keeps the zero inside the literal and the two
    // untouched characters after it.
    EXPECT_EQ(std::wstring(buffer, 12), c.copied ? std::wstring(L"123456789\0##", 12) : std::wstring(12, L'#'))
        << c.length;
  }
}

TEST_F(QXKeyTest, ANameNeverSetLeavesEveryOutParameter) {
  // First with no settings key at all, then with the key but not the value.
  for (int round = 0; round < 2; ++round) {
    CString text(L"t");
    wchar_t buffer[4] = L"b";
    double real = 1.5;
    int integer = 7;
    bool flag = true;
    EXPECT_FALSE(QX::GetQXKey(L"never", text));
    EXPECT_FALSE(QX::GetQXKey(L"never", buffer, 4));
    EXPECT_FALSE(QX::GetQXKey(L"never", real));
    EXPECT_FALSE(QX::GetQXKey(L"never", integer));
    EXPECT_FALSE(QX::GetQXKey(L"never", flag));
    EXPECT_STREQ(text, L"t");
    EXPECT_STREQ(buffer, L"b");
    EXPECT_EQ(real, 1.5);
    EXPECT_EQ(integer, 7);
    EXPECT_TRUE(flag);
    // Reading never creates the key.
    HKEY key = nullptr;
    // Opening fails in round 0 and succeeds in round 1, because only the write at the end of the
    // round creates the key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Zel Kor", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS,
              round == 1);
    if (key) RegCloseKey(key);
    // Creates the settings key for the second round, under another name, so "never" itself stays
    // unset.
    ASSERT_TRUE(QX::SetQXKey(L"other", 1));
  }
}

TEST_F(QXKeyTest, AWriteTheRegistryRefusesIsReportedAndChangesNothing) {
  // A hive that does not parse, and a registry folder that is a file.
  zeqx_test::WriteFile(dir.file("HKCU.reg"), "not a hive\n");
  EXPECT_FALSE(QX::SetQXKey(L"a", L"b"));
  EXPECT_EQ(zeqx_test::ReadFile(dir.file("HKCU.reg")), "not a hive\n");
  // The registry folder now names a regular file, so no hive can be opened or made below it.
  zeqx_test::ScopedEnv blocked("ZEQX_REGISTRY_DIR", dir.file("HKCU.reg").c_str());
  EXPECT_FALSE(QX::SetQXKey(L"a", 1));
  // The read fails as well, so the marker of Stored comes back.
  EXPECT_STREQ(Stored(L"a"), L"(unset)");
}

TEST_F(QXKeyTest, DataWithoutATerminatorIsReadOnlyAsFarAsItGoes) {
  // This write creates the key, which RegOpenKeyExW would not do.
  ASSERT_TRUE(QX::SetQXKey(L"seed", L""));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Zel Kor", 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  // The data is written raw, with its length given, since SetQXKey would add a terminator. Five
  // bytes hold two whole units and a half one, which is dropped, so "odd" reads as "ab". Data of
  // no bytes is a found, empty text and not a missing value.
  struct Case {
    const wchar_t* name;
    std::string data;
    const wchar_t* text;
  } cases[] = {
      {L"bare", std::string("a\0b\0c\0", 6), L"abc"},
      {L"odd", std::string("a\0b\0c", 5), L"ab"},
      {L"inner", std::string("a\0\0\0c\0", 6), L"a"},
      {L"none", std::string(), L""},
  };
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueExW(key, c.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.data.data()),
                             static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS);
  RegCloseKey(key);
  for (const Case& c : cases) EXPECT_STREQ(Stored(c.name), c.text) << c.name;
}

}  // namespace

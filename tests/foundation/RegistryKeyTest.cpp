// The registry key holder: the value reader's rules on every kind of data,
// and the writing and listing operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RegistryKey_p.h"
#include "support/TestSupport.h"

namespace {

// Gives a test an open key in a registry folder of its own. The environment has to be set before
// the key is created, so m_key is opened in the constructor's body, after m_temp and m_registry
// are built. Tests put data in through SetRaw or the key object and read it back through m_key or
// a second handle.
class RegistryKeyTest : public testing::Test {
 protected:
  RegistryKeyTest() : m_registry("ZEQX_REGISTRY_DIR", m_temp.path().c_str()) {
    EXPECT_TRUE(m_key.Create(HKEY_CURRENT_USER, L"SOFTWARE\\Zel Kor\\Test", KEY_ALL_ACCESS));
  }
  // Writes through a handle of its own, so a test can store any type and bytes, even unterminated
  // ones. The key must exist already, which the constructor sees to. The return type is void
  // because the ASSERT macros leave the function with a plain return.
  void SetRaw(const wchar_t* name, DWORD type, const std::vector<BYTE>& data) {
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Zel Kor\\Test", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  zeqx_test::TempDir m_temp;
  zeqx_test::ScopedEnv m_registry;
  CRegistryKey m_key;
};

// The type does not matter to the reader: the four bytes of the REG_DWORD, 41 00 42 00, come out
// as "AB". The pair D83D DE00 becomes the one character U+1F600, and "%H%" is not expanded.
TEST_F(RegistryKeyTest, ValueReaderTakesTheDataAsUtf16UpToItsFirstNul) {
  const struct {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> data;
    const wchar_t* text;
  } cases[] = {
      {L"sz", REG_SZ, {'a', 0, 'b', 0, 0, 0}, L"ab"},
      {L"unterminated", REG_BINARY, {'a', 0, 'b', 0}, L"ab"},  // never read past the data
      {L"odd", REG_BINARY, {'a', 0, 'b'}, L"a"},
      {L"inner nul", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}, L"a"},
      {L"expand", REG_EXPAND_SZ, {'%', 0, 'H', 0, '%', 0, 0, 0}, L"%H%"},
      {L"dword", REG_DWORD, {0x41, 0, 0x42, 0}, L"AB"},
      {L"empty", REG_SZ, {}, L""},
      {L"surrogates", REG_SZ, {0x3D, 0xD8, 0x00, 0xDE, 0, 0}, L"\U0001F600"},
  };
  for (const auto& c : cases) {
    SetRaw(c.name, c.type, c.data);
    CString text = L"before";
    EXPECT_EQ(m_key.QueryString(text, c.name), 1) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
  CString text = L"before";
  // A missing value returns 0 and empties the text, so the earlier content does not survive.
  EXPECT_EQ(m_key.QueryString(text, L"absent"), 0);
  EXPECT_EQ(text, L"");
}

TEST_F(RegistryKeyTest, SetStringStoresTerminatedUtf16) {
  ASSERT_TRUE(m_key.SetString(L"x\U0001F600", L"name"));
  HKEY key;
  // The path is in lower case on purpose: key names are matched without regard to case.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\zel kor\\test", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // With no data buffer the call gives just the type and the size in bytes.
  ASSERT_EQ(RegQueryValueExW(key, L"name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 8u);  // three UTF-16 units and the terminator
  CString text;
  EXPECT_TRUE(m_key.QueryString(text, L"name"));
  EXPECT_EQ(text, L"x\U0001F600");
}

TEST_F(RegistryKeyTest, OpenCreateAndListSubKeys) {
  CRegistryKey key;
  // Open does not create what is missing; Create below also makes the "a" on the way to "a\deep".
  EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, L"SOFTWARE\\Zel Kor\\Test\\a", KEY_READ));
  EXPECT_TRUE(key.Create(HKEY_CURRENT_USER, L"SOFTWARE\\Zel Kor\\Test\\a\\deep", KEY_ALL_ACCESS));
  EXPECT_TRUE(key.Create(HKEY_CURRENT_USER, L"SOFTWARE\\Zel Kor\\Test\\b", KEY_ALL_ACCESS));
  EXPECT_TRUE(key.Open(HKEY_CURRENT_USER, L"SOFTWARE\\Zel Kor\\Test\\a", KEY_READ));

  DWORD count = 0;
  EXPECT_TRUE(m_key.QuerySubKeyCount(&count));
  // Direct children are counted, "a" and "b"; "deep" lies one level further down.
  EXPECT_EQ(count, 2u);
  std::vector<std::wstring> names;
  CString name;
  // EnumKey returns 0 past the last index, which ends the loop.
  for (DWORD i = 0; m_key.EnumKey(i, name); ++i) names.push_back(name.str());
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(m_key.EnumKey(2, name), 0);

  key.Close();
  EXPECT_FALSE(key.QuerySubKeyCount(&count));  // closed
}

}  // namespace

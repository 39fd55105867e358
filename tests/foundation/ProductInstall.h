// A product installation in a scratch folder: the install folder with the
// library's file pretended into <install>/BinR17, identity.ini, ZeStart.ini,
// the HKLM and HKCU hives, and the user's application-data folder. Nothing
// of the real home or registry is touched.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/QXBaseLibServ.h"
#include "foundation/RegistryKey_p.h"
#include "platform/base/TextCodec.h"
#include "support/Seams.h"
#include "support/TestSupport.h"

namespace zeqx_test {

inline std::wstring Wide(const std::string& text) { return zeqx::Utf8ToWide(text); }

class ProductInstall : public testing::Test {
 protected:
  static constexpr const wchar_t* kKey = L"SOFTWARE\\ZelKor\\ZeQX\\R1";

  ProductInstall()
      : m_registry("ZEQX_REGISTRY_DIR", m_temp.file("registry").c_str()),
        m_config("XDG_CONFIG_HOME", m_temp.file("config").c_str()),
        m_home("HOME", m_temp.file("home").c_str()) {
    std::filesystem::create_directories(m_temp.file("registry"));
    std::filesystem::create_directories(Install() + "/BinR17");
    PretendLibraryIn(Install() + "/BinR17");
  }
  ~ProductInstall() override {
    zeqx_test::SetModuleFileNameForTesting(nullptr);
    CQXBaseLibServ::GetInstance().ResetServ();
  }

  std::string Install() const { return m_temp.file("prod"); }
  std::wstring WInstall() const { return Wide(Install()); }
  const TempDir& temp() const { return m_temp; }

  void PretendLibraryIn(const std::string& folder) {
    zeqx_test::SetModuleFileNameForTesting(Wide(folder + "/libZeQxBaseLib.so").c_str());
  }
  void WriteIdentity(const std::wstring& key) {
    WriteFile(Install() + "/identity.ini",
              "[ProductIdentity]\nProductRegistryRootKeyx64=" + zeqx::WideToUtf8(key) + "\n");
  }
  void WriteStartIni(const std::string& software) { WriteFile(Install() + "/ZeStart.ini", "[Software]\n" + software); }
  void SetValue(const wchar_t* name, const std::wstring& value, const wchar_t* key = kKey) {
    CRegistryKey holder;
    ASSERT_TRUE(holder.Create(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS));
    ASSERT_TRUE(holder.SetString(value.c_str(), name));
  }
  void DeleteValue(const wchar_t* name, const wchar_t* key = kKey) {
    HKEY raw;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &raw), ERROR_SUCCESS);
    RegDeleteValueW(raw, name);
    RegCloseKey(raw);
  }
  // identity.ini naming kKey, and the key holding a product name.
  void InstallProduct(const std::wstring& name = L"ZeQX 结构设计") {
    WriteIdentity(kKey);
    SetValue(L"ProductName", name);
  }

 private:
  TempDir m_temp;
  ScopedEnv m_registry;
  ScopedEnv m_config;
  ScopedEnv m_home;
};

}  // namespace zeqx_test

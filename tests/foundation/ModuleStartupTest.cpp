// Module start-up: the entry point's steps, and the real library loaded
// from an installed tree, registering as an extension module on load and
// leaving the chain on unload.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ProductInstall.h"
#include "foundation/ModuleStartup_p.h"
#include "platform/win32/Module.h"

namespace {

namespace fs = std::filesystem;

size_t EntriesOf(HMODULE module) {
  const auto chain = AfxGetModuleState()->GetLibraries();
  return static_cast<size_t>(
      std::count_if(chain.begin(), chain.end(), [&](CDynLinkLibrary* l) { return l->m_hModule == module; }));
}

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ZeQxBaseLibDLL), &module);
  return module;
}

TEST(ModuleStartup, EntryPointRegistersAndUnregisters) {
  // The library's objects are linked into this program, so the load entry
  // has registered the program.
  const HMODULE module = ThisModule();
  ASSERT_TRUE(ZeQxBaseLibDLL.bInitialized);
  EXPECT_EQ(ZeQxBaseLibDLL.hModule, module);
  EXPECT_EQ(EntriesOf(module), 1u);

  EXPECT_EQ(DllMain(module, DLL_THREAD_ATTACH, nullptr), 1);
  EXPECT_EQ(DllMain(module, DLL_THREAD_DETACH, nullptr), 1);
  EXPECT_EQ(EntriesOf(module), 1u);

  EXPECT_EQ(DllMain(module, DLL_PROCESS_DETACH, nullptr), 1);
  EXPECT_EQ(EntriesOf(module), 0u);
  EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), 0);  // registration fails
  EXPECT_EQ(EntriesOf(nullptr), 0u);
  EXPECT_EQ(DllMain(module, DLL_PROCESS_ATTACH, nullptr), 1);
  EXPECT_EQ(EntriesOf(module), 1u);
  EXPECT_EQ(ZeQxBaseLibDLL.hModule, module);
}

// The shared library itself, installed as <prefix>/lib/libZeQxBaseLib.so.
class InstalledLibrary : public zeqx_test::ProductInstall {
 protected:
  InstalledLibrary() {
    zeqx_test::SetModuleFileNameForTesting(nullptr);
    fs::create_directories(Install() + "/lib");
    fs::copy_file(fs::path(ZEQX_LIB_DIR) / "libZeQxBaseLib.so", Library());
  }
  std::string Library() const { return Install() + "/lib/libZeQxBaseLib.so"; }
};

TEST_F(InstalledLibrary, LoadsRegistersFindsItsInstallationAndUnloads) {
  WriteIdentity(L"SOFTWARE\\ZelKor\\Installed");
  const size_t before = AfxGetModuleState()->GetLibraries().size();
  void* library = dlopen(Library().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto chain = AfxGetModuleState()->GetLibraries();
  ASSERT_EQ(chain.size(), before + 1);
  wchar_t name[4096];
  ASSERT_GT(GetModuleFileNameW(chain.back()->m_hModule, name, 4096), 0u);
  EXPECT_EQ(fs::path(zeqx::WideToUtf8(name)), fs::path(Library()));

  // Its own functions find the installation around it.
  auto getInstallPath = reinterpret_cast<CString (*)()>(dlsym(library, "_ZN2QX14GetInstallPathEv"));
  auto getSoftRegItem = reinterpret_cast<CString (*)()>(dlsym(library, "_ZN2QX14GetSoftRegItemEv"));
  ASSERT_NE(getInstallPath, nullptr);
  ASSERT_NE(getSoftRegItem, nullptr);
  EXPECT_EQ(getInstallPath(), WInstall().c_str());
  EXPECT_EQ(getSoftRegItem(), L"SOFTWARE\\ZelKor\\Installed");

  ASSERT_EQ(dlclose(library), 0);
  EXPECT_EQ(AfxGetModuleState()->GetLibraries().size(), before);
}

}  // namespace

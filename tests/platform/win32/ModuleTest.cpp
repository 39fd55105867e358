// Module handles and file names as the loader reports them, the buffer
// rules, and the seam that lets tests move the library's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/TextCodec.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Module.h"
#include "support/Seams.h"

namespace {

namespace fs = std::filesystem;

// Checks module lookups from address to handle with ModuleOf and from handle to path with FileOf,
// then compares the paths with each other and with the library folder. The failing and
// short-buffer cases start from filled outputs, so the checks can tell a cleared result from an
// untouched one. g_inProgram only lends an address inside the test program.
const int g_inProgram = 0;

HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCWSTR>(address), &module));
  return module;
}

fs::path FileOf(HMODULE module) {
  wchar_t name[4096];
  // The length leaves out the terminator. A cut name would return 4096 for 4095 characters and
  // fail the comparison with wcslen.
  const DWORD length = GetModuleFileNameW(module, name, 4096);
  EXPECT_GT(length, 0u);
  EXPECT_EQ(length, std::wcslen(name));
  return fs::path(zeqx::WideToUtf8(name));
}

TEST(Module, NamesComeFromTheLoader) {
  const fs::path program = FileOf(nullptr);
  EXPECT_TRUE(program.is_absolute());
  EXPECT_EQ(program.filename(), "test_platform_win32");
  // An address in the program names the program itself, not argv[0].
  EXPECT_EQ(FileOf(ModuleOf(&g_inProgram)), program);

  const fs::path platform = FileOf(ModuleOf(reinterpret_cast<const void*>(&MessageBoxW)));
  EXPECT_TRUE(platform.is_absolute());
  EXPECT_EQ(platform.parent_path(), fs::weakly_canonical(ZEQX_LIB_DIR));
  EXPECT_EQ(platform.filename().string().rfind("libZeQxPlatform.so", 0), 0u) << platform;
}

TEST(Module, UnknownHandlesAndAddresses) {
  wchar_t name[64] = L"junk";
  const HMODULE platform = ModuleOf(reinterpret_cast<const void*>(&MessageBoxW));
  // Sixteen bytes past a real handle is no module. The name must come back empty, not as "junk".
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(reinterpret_cast<char*>(platform) + 16), name, 64), 0u);
  EXPECT_STREQ(name, L"");

  // Starts as a real handle, so the null below proves that a failed lookup clears it.
  HMODULE module = platform;
  auto heap = std::make_unique<int>(1);
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(heap.get()),
                                  &module));
  EXPECT_EQ(module, nullptr);
  // Without the flag the argument is a name, and that lookup fails.
  EXPECT_FALSE(GetModuleHandleExW(0, L"libZeQxPlatform.so", &module));
}

TEST(Module, ShortBufferGetsACutTerminatedName) {
  const std::wstring full = FileOf(nullptr).wstring();
  wchar_t name[6] = L"xxxxx";
  EXPECT_EQ(GetModuleFileNameW(nullptr, name, 6), 6u);
  EXPECT_EQ(std::wstring(name), full.substr(0, 5));
  EXPECT_EQ(GetModuleFileNameW(nullptr, name, 0), 0u);
  EXPECT_EQ(std::wstring(name), full.substr(0, 5));  // untouched
}

TEST(Module, TestSeamMovesEveryModuleButTheProgram) {
  const fs::path program = FileOf(nullptr);
  const HMODULE platform = ModuleOf(reinterpret_cast<const void*>(&MessageBoxW));
  const fs::path real = FileOf(platform);
  zeqx_test::SetModuleFileNameForTesting(L"/opt/制品/BinR17/libZeQxBaseLib.so");
  EXPECT_EQ(FileOf(platform), fs::path("/opt/制品/BinR17/libZeQxBaseLib.so"));
  EXPECT_EQ(FileOf(nullptr), program);
  // Null ends the override; left set, it would reach later tests in this process.
  zeqx_test::SetModuleFileNameForTesting(nullptr);
  EXPECT_EQ(FileOf(platform), real);
}

}  // namespace

// Module handles and file names from the dynamic loader.
#include "platform/win32/Module.h"

#include <dlfcn.h>
#include <link.h>

#include <cwchar>
#include <filesystem>
#include <string>

#include "platform/base/TextCodec.h"

namespace {

// The running program's file, which the loader knows only by argv[0].
std::string ProgramPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// The loader's name for the object mapped at module, made absolute (it may
// hold a relative or a ".." form); empty for an address that starts none.
std::string LoadedPath(HMODULE module) {
  Dl_info info;
  link_map* map = nullptr;
  if (dladdr1(module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || info.dli_fbase != module ||
      map == nullptr)
    return std::string();
  if (map->l_name == nullptr || map->l_name[0] == '\0') return ProgramPath();
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(map->l_name, ec);
  return ec ? std::string() : path.lexically_normal().string();
}

}  // namespace

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  if (module == nullptr) return FALSE;
  *module = nullptr;
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0 || moduleName == nullptr) return FALSE;
  Dl_info info;
  if (dladdr(moduleName, &info) == 0 || info.dli_fbase == nullptr) return FALSE;
  *module = static_cast<HMODULE>(info.dli_fbase);
  return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (fileName == nullptr || size == 0) return 0;
  const std::wstring name = zeqx::Utf8ToWide(module == nullptr ? ProgramPath() : LoadedPath(module));
  if (name.empty()) {
    fileName[0] = L'\0';
    return 0;
  }
  if (name.size() >= size) {
    std::wmemcpy(fileName, name.c_str(), size - 1);
    fileName[size - 1] = L'\0';
    return size;
  }
  std::wmemcpy(fileName, name.c_str(), name.size() + 1);
  return static_cast<DWORD>(name.size());
}

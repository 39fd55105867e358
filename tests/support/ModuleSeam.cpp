// The module file name seam: this program's GetModuleFileNameW, which asks
// the platform's (the next definition the loader knows) unless a test has
// moved the modules.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string>

#include "platform/win32/Module.h"
#include "support/Seams.h"

namespace {

std::mutex g_mutex;
std::optional<std::wstring> g_path;

using GetModuleFileNameFn = DWORD (*)(HMODULE, LPWSTR, DWORD);

GetModuleFileNameFn Platform() {
  static const GetModuleFileNameFn real =
      reinterpret_cast<GetModuleFileNameFn>(dlsym(RTLD_NEXT, "GetModuleFileNameW"));
  if (real == nullptr) {
    std::fprintf(stderr, "test seam: the platform's GetModuleFileNameW is not loaded\n");
    std::abort();
  }
  return real;
}

}  // namespace

namespace zeqx_test {

void SetModuleFileNameForTesting(const wchar_t* path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (path)
    g_path = path;
  else
    g_path.reset();
}

}  // namespace zeqx_test

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  std::optional<std::wstring> path;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (module != nullptr) path = g_path;
  }
  if (!path || fileName == nullptr || size == 0) return Platform()(module, fileName, size);
  // The platform's rules for a name that does not fit: cut, terminated, size.
  const size_t kept = std::min<size_t>(path->size(), size - 1);
  std::wmemcpy(fileName, path->c_str(), kept);
  fileName[kept] = L'\0';
  return kept < path->size() ? size : static_cast<DWORD>(kept);
}

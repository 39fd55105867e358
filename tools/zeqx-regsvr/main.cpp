// zeqx-regsvr: registers in-process COM server libraries, as regsvr32 does
// on Windows. It loads each library and calls its DllRegisterServer (or,
// with --unregister, DllUnregisterServer); the server writes its classes
// under HKEY_LOCAL_MACHINE\SOFTWARE\Classes, or with --user under
// HKEY_CURRENT_USER\SOFTWARE\Classes, in the hives that ZEQX_REGISTRY_DIR
// names (see docs/com.md).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/ComServer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zeqx-regsvr [--user] [--unregister] library...\n"
               "  --user        write to HKEY_CURRENT_USER\\SOFTWARE\\Classes (default: HKEY_LOCAL_MACHINE)\n"
               "  --unregister  remove the libraries' classes\n");
  return 2;
}

// The library's absolute path, so that what the server registers does not
// depend on the folder the tool ran in.
std::string Absolute(const char* path) {
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr) return path;
  std::string result = resolved;
  std::free(resolved);
  return result;
}

bool Process(const char* library, bool unregister) {
  const std::string path = Absolute(library);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "zeqx-regsvr: cannot load %s: %s\n", path.c_str(), dlerror());
    return false;
  }
  const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto entry = reinterpret_cast<LPFNREGISTERSERVER>(dlsym(handle, entryName));
  bool ok = false;
  if (entry == nullptr) {
    std::fprintf(stderr, "zeqx-regsvr: %s exports no %s\n", path.c_str(), entryName);
  } else {
    const HRESULT hr = entry();
    ok = SUCCEEDED(hr);
    if (!ok) std::fprintf(stderr, "zeqx-regsvr: %s of %s failed: 0x%08X\n", entryName, path.c_str(),
                          static_cast<unsigned>(hr));
  }
  dlclose(handle);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  std::vector<const char*> libraries;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--user") == 0) {
      zeqx::SetRegistrationScope(zeqx::RegistrationScope::User);
    } else if (std::strcmp(argv[k], "--unregister") == 0 || std::strcmp(argv[k], "-u") == 0) {
      unregister = true;
    } else if (argv[k][0] == '-') {
      return Usage();
    } else {
      libraries.push_back(argv[k]);
    }
  }
  if (libraries.empty()) return Usage();
  bool ok = true;
  for (const char* library : libraries) ok = Process(library, unregister) && ok;
  return ok ? 0 : 1;
}

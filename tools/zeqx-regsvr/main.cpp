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
#include "platform/win32/Registry.h"

namespace {

// To stdout with exit 0 when asked for (--help), to stderr with 2 after a
// mistake.
int Usage(FILE* to, int status) {
  std::fprintf(to,
               "usage: zeqx-regsvr [--user] [--unregister] library...\n"
               "Registers the COM classes of server libraries, as regsvr32 does.\n"
               "  --user        write to HKEY_CURRENT_USER\\SOFTWARE\\Classes, for this user only\n"
               "                (default: HKEY_LOCAL_MACHINE, for every user of the machine)\n"
               "  --unregister  remove the libraries' classes (also -u)\n"
               "  --help        print this and exit\n"
               "The hives are the files HKLM.reg and HKCU.reg in $ZEQX_REGISTRY_DIR, or else\n"
               "/etc/zeqx/registry/HKLM.reg and $XDG_CONFIG_HOME/zeqx/registry/HKCU.reg.\n");
  return status;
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

bool Process(const char* library, bool unregister, bool user) {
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
    if (hr == SELFREG_E_CLASS) {
      // The registry refused a write: almost always a hive the user may not write.
      const std::string hive = zeqx::RegistryHiveFile(user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE);
      std::fprintf(stderr, "zeqx-regsvr: %s of %s failed: the registry hive %s (%s) could not be written%s\n",
                   entryName, path.c_str(), hive.c_str(), user ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE",
                   user ? "; check that its folder exists and that you may write it"
                        : "; run as a user who may write it (for instance with sudo), or add --user to "
                          "register for yourself only");
    } else if (!ok) {
      std::fprintf(stderr, "zeqx-regsvr: %s of %s failed: 0x%08X\n", entryName, path.c_str(),
                   static_cast<unsigned>(hr));
    }
  }
  dlclose(handle);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool user = false;
  std::vector<const char*> libraries;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
      return Usage(stdout, 0);
    } else if (std::strcmp(argv[k], "--user") == 0) {
      user = true;
      zeqx::SetRegistrationScope(zeqx::RegistrationScope::User);
    } else if (std::strcmp(argv[k], "--unregister") == 0 || std::strcmp(argv[k], "-u") == 0) {
      unregister = true;
    } else if (argv[k][0] == '-') {
      std::fprintf(stderr, "zeqx-regsvr: unknown option %s\n", argv[k]);
      return Usage(stderr, 2);
    } else {
      libraries.push_back(argv[k]);
    }
  }
  if (libraries.empty()) return Usage(stderr, 2);
  bool ok = true;
  for (const char* library : libraries) ok = Process(library, unregister, user) && ok;
  return ok ? 0 : 1;
}

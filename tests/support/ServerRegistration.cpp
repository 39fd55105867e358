// Server registration for tests, through the library's own entry points.
#include "support/ServerRegistration.h"

#include <dlfcn.h>

#include "platform/com/ComRuntime.h"

namespace zeqx_test {
namespace {

bool CallEntry(const std::string& library, const char* entry) {
  // The library stays loaded: COM activation loads it again anyway.
  void* handle = dlopen(library.c_str(), RTLD_NOW);
  if (handle == nullptr) return false;
  const auto call = reinterpret_cast<LPFNREGISTERSERVER>(dlsym(handle, entry));
  return call != nullptr && SUCCEEDED(call());
}

}  // namespace

bool RegisterServerLibrary(const std::string& library) { return CallEntry(library, "DllRegisterServer"); }
bool UnregisterServerLibrary(const std::string& library) { return CallEntry(library, "DllUnregisterServer"); }

}  // namespace zeqx_test

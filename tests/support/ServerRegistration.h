// Registers a COM server library the way the regsvr tool does: loads it and
// calls its DllRegisterServer (or DllUnregisterServer), which writes into
// the registry that $ZEQX_REGISTRY_DIR names.
#pragma once

#include <string>

namespace zeqx_test {

// True when the library loaded and its entry point succeeded.
bool RegisterServerLibrary(const std::string& library);
bool UnregisterServerLibrary(const std::string& library);

// The build's libZeQxAdoServer.so.
inline std::string AdoServerLibrary() { return std::string(ZEQX_LIB_DIR) + "/libZeQxAdoServer.so"; }

}  // namespace zeqx_test

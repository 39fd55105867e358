// The chain of extension modules, shared by every thread of the process:
// libraries are loaded and unloaded from any of them.
#include "platform/mfc/ExtensionModule.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex& ChainMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

AFX_MODULE_STATE* AfxGetModuleState() {
  // Never destroyed: libraries unloaded during exit still leave the chain.
  static AFX_MODULE_STATE* state = new AFX_MODULE_STATE;
  return state;
}

std::vector<CDynLinkLibrary*> AFX_MODULE_STATE::GetLibraries() const {
  std::lock_guard<std::mutex> lock(ChainMutex());
  return m_libraries;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system) {
  std::lock_guard<std::mutex> lock(ChainMutex());
  AfxGetModuleState()->m_libraries.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
  std::lock_guard<std::mutex> lock(ChainMutex());
  auto& chain = AfxGetModuleState()->m_libraries;
  chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
}

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
  if (state.bInitialized) return TRUE;
  if (module == nullptr) return FALSE;
  state.hModule = module;
  state.hResource = module;
  state.bInitialized = TRUE;
  return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all) {
  std::vector<CDynLinkLibrary*> leaving;
  {
    std::lock_guard<std::mutex> lock(ChainMutex());
    for (CDynLinkLibrary* library : AfxGetModuleState()->m_libraries)
      if (all || library->m_hModule == state.hModule) leaving.push_back(library);
  }
  for (CDynLinkLibrary* library : leaving) delete library;  // each leaves the chain itself
  state.bInitialized = FALSE;
}

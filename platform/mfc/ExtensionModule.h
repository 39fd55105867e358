// MFC's extension-module protocol. A library that extends its host
// records its module handle with AfxInitExtensionModule when it is loaded,
// enters the process's chain of extension modules with a CDynLinkLibrary,
// and leaves the chain with AfxTermExtensionModule when it is unloaded.
#pragma once

#include <vector>

#include "platform/PlatformApi.h"
#include "platform/win32/WinTypes.h"

struct AFX_EXTENSION_MODULE {
  BOOL bInitialized = FALSE;
  HMODULE hModule = nullptr;
  HMODULE hResource = nullptr;
};

// One entry of the chain; the chain owns it once it is constructed.
class ZEQX_PLATFORM_API CDynLinkLibrary {
 public:
  // Enters the module of state in the chain. system marks a library of the
  // framework itself rather than of the application.
  explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
  virtual ~CDynLinkLibrary();  // leaves the chain
  CDynLinkLibrary(const CDynLinkLibrary&) = delete;
  CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

  HMODULE m_hModule;
  HMODULE m_hResource;
  BOOL m_bSystem;
};

// The process's module state: the chain of extension modules, in the order
// they entered it.
class ZEQX_PLATFORM_API AFX_MODULE_STATE {
 public:
  std::vector<CDynLinkLibrary*> GetLibraries() const;

 private:
  friend class CDynLinkLibrary;
  friend void AfxTermExtensionModule(AFX_EXTENSION_MODULE&, BOOL);
  std::vector<CDynLinkLibrary*> m_libraries;
};

ZEQX_PLATFORM_API AFX_MODULE_STATE* AfxGetModuleState();

// Records module in state on the first call; later calls change nothing.
// FALSE for a NULL module.
ZEQX_PLATFORM_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);

// Deletes the chain entries of state's module (of every module when all is
// TRUE) and marks state as no longer initialised.
ZEQX_PLATFORM_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

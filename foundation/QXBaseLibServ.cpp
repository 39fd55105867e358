// The service object and the library's module start-up.
//
// Loading runs, in this order, the construction of m_instance and then the
// entry point with DLL_PROCESS_ATTACH; unloading runs the entry point with
// DLL_PROCESS_DETACH and then the destruction of m_instance. Both orders
// hold because the load entry below is a static object defined after
// m_instance in this file: static objects of one file are built in order
// and destroyed in reverse, when the library is loaded and unloaded.
#include "foundation/QXBaseLibServ.h"

#include "foundation/ModuleStartup_p.h"
#include "platform/win32/Module.h"

// --- The service object

CQXBaseLibServ CQXBaseLibServ::m_instance;

CQXBaseLibServ::CQXBaseLibServ() : m_pProductInfo(nullptr), m_bReadPending(false) {}

CQXBaseLibServ::~CQXBaseLibServ() {
  if (this != &m_instance) delete m_pProductInfo;
}

CQXBaseLibServ& CQXBaseLibServ::GetInstance() { return m_instance; }

CZeQxProductInfo& CQXBaseLibServ::GetQXProductInfo() {
  if (m_pProductInfo == nullptr) {
    m_pProductInfo = new CZeQxProductInfo;
    m_pProductInfo->ReadAppInfo();
  } else if (m_bReadPending) {
    m_bReadPending = false;
    m_pProductInfo->ReadAppInfo();
  }
  return *m_pProductInfo;
}

// A host may hold the object by reference (GetQXProductInfo hands it out
// so), so it is emptied and read again in place, never freed.
void CQXBaseLibServ::ResetServ() {
  if (m_pProductInfo == nullptr) return;
  m_pProductInfo->Reset();
  m_bReadPending = true;
}

// --- Module start-up

AFX_EXTENSION_MODULE ZeQxBaseLibDLL;

extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (!AfxInitExtensionModule(ZeQxBaseLibDLL, instance)) return 0;
    new CDynLinkLibrary(ZeQxBaseLibDLL, FALSE);  // the chain owns it
  } else if (reason == DLL_PROCESS_DETACH) {
    AfxTermExtensionModule(ZeQxBaseLibDLL, FALSE);
  }
  return 1;
}

namespace {

// Calls the entry point with the library's own handle when the library is
// loaded and unloaded. A refused load cannot stop the loader here, so it is
// answered as the C runtime answers it: with the detach call at once.
class ModuleEntry {
 public:
  ModuleEntry() {
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ZeQxBaseLibDLL), &m_module);
    m_attached = DllMain(m_module, DLL_PROCESS_ATTACH, nullptr) != 0;
    if (!m_attached) DllMain(m_module, DLL_PROCESS_DETACH, nullptr);
  }
  ~ModuleEntry() {
    if (m_attached) DllMain(m_module, DLL_PROCESS_DETACH, nullptr);
  }
  ModuleEntry(const ModuleEntry&) = delete;
  ModuleEntry& operator=(const ModuleEntry&) = delete;

 private:
  HMODULE m_module = nullptr;
  bool m_attached = false;
};

ModuleEntry g_moduleEntry;

}  // namespace

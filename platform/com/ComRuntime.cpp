// Apartment counts and activation through HKEY_CLASSES_ROOT and dlopen.
#include "platform/com/ComRuntime.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/com/ComRegistry_p.h"
#include "platform/win32/Registry.h"

namespace {

// Counts apartment entries per thread, looks up class names in the registry and creates objects
// from the libraries registered there. CoCreateInstance asks CoGetClassObject for a class factory;
// that call checks the thread's count, reads the library path with ReadDefaultText and gets the
// library's entry point from LoadServer. Apartment state belongs to one thread, while the table of
// loaded libraries is shared by the process under a mutex. A thread must therefore enter an
// apartment before it activates anything, but ProgID lookups work without one.
struct Apartment {
  int count = 0;
  // Has meaning only while count is above zero; the next first entry overwrites it.
  DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local Apartment t_apartment;

// Server libraries stay loaded for the life of the process: objects they
// made may outlive any apartment, and their code must stay mapped for them.
LPFNGETCLASSOBJECT LoadServer(const std::string& path, HRESULT* failure) {
  static std::mutex mutex;
  // Allocated once and not destroyed at exit, so activation from a static destructor still finds a
  // valid table.
  static std::map<std::string, LPFNGETCLASSOBJECT>* loaded = new std::map<std::string, LPFNGETCLASSOBJECT>();
  // Held across dlopen too, so two threads asking for one path load it once.
  std::lock_guard<std::mutex> lock(mutex);
  auto found = loaded->find(path);
  if (found != loaded->end()) return found->second;
  // RTLD_NOW makes an unresolved function fail here instead of in a later call. RTLD_LOCAL keeps
  // the servers' symbols apart, as each exports the same entry point name.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "zeqx: cannot load the server library %s: %s\n", path.c_str(), dlerror());
    *failure = CO_E_DLLNOTFOUND;
    return nullptr;
  }
  auto entry = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(handle, "DllGetClassObject"));
  if (entry == nullptr) {
    // Balances the dlopen. Failures are not entered in the table, so a later call tries the path
    // again.
    dlclose(handle);
    *failure = CO_E_ERRORINDLL;
    return nullptr;
  }
  (*loaded)[path] = entry;
  return entry;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD model) {
  // Only the apartment bit decides: 0x6 counts as apartment threaded, 0x4 as multithreaded.
  const DWORD wanted = (model & COINIT_APARTMENTTHREADED) != 0 ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
  Apartment& apartment = t_apartment;
  if (apartment.count > 0 && apartment.model != wanted) return RPC_E_CHANGED_MODE;
  if (apartment.count == INT_MAX) return E_OUTOFMEMORY;
  apartment.model = wanted;
  // The old count is tested: the first call sees 0 and gives S_OK, the second sees 1 and gives
  // S_FALSE.
  return apartment.count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // Surplus calls are ignored. A negative count would pass the zero test in CoGetClassObject.
  if (t_apartment.count > 0) --t_apartment.count;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
  if (*progId == L'\0') return CO_E_CLASSSTRING;
  const auto text = zeqx::ReadDefaultText(HKEY_CLASSES_ROOT, std::wstring(progId) + L"\\CLSID");
  if (!text || !zeqx::ParseGuid(text->c_str(), clsid)) return CO_E_CLASSSTRING;
  return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (text == nullptr || clsid == nullptr) return E_INVALIDARG;
  // The first character decides alone: a malformed "{" text fails here and is not tried as a
  // ProgID.
  if (text[0] == L'{') return zeqx::ParseGuid(text, clsid) ? S_OK : CO_E_CLASSSTRING;
  return CLSIDFromProgID(text, clsid);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (t_apartment.count == 0) return CO_E_NOTINITIALIZED;
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  const auto path = zeqx::ReadDefaultText(HKEY_CLASSES_ROOT, L"CLSID\\" + zeqx::FormatGuid(clsid) + L"\\InprocServer32");
  // An empty path counts as unregistered and is stopped before it reaches dlopen.
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
  HRESULT failure = S_OK;
  LPFNGETCLASSOBJECT entry = LoadServer(zeqx::WideToUtf8(*path), &failure);
  if (entry == nullptr) return failure;
  return entry(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  void* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, &factory);
  if (FAILED(hr)) return hr;
  auto* classFactory = static_cast<IClassFactory*>(factory);
  hr = classFactory->CreateInstance(outer, iid, object);
  // The factory is needed for one call only, so its reference is dropped whether or not creation
  // succeeded.
  classFactory->Release();
  return hr;
}

HRESULT OleRun(IUnknown* object) { return object == nullptr ? E_INVALIDARG : S_OK; }

namespace zeqx {

// The default value of a key as text, when it is one.
std::optional<std::wstring> ReadDefaultText(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  std::vector<BYTE> bytes;
  // With no buffer, this asks only for the type and the size in bytes, which sizes the second
  // read.
  LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size);
  if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    bytes.resize(size);
    rc = RegQueryValueExW(key, nullptr, nullptr, &type, bytes.data(), &size);
  } else {
    // Covers a value of another type as well as a failed query, so both end as nullopt after the
    // key is closed.
    rc = ERROR_FILE_NOT_FOUND;
  }
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  // The size is in bytes and an odd last byte is dropped: 8 bytes give 4 units, 7 give 3.
  // Terminators that were stored are then stripped, as the registry may hold none or several.
  std::u16string text(std::min<size_t>(size, bytes.size()) / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return Utf16ToWide(text);
}

}  // namespace zeqx

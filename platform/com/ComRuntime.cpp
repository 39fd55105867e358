// Apartment counts, activation through HKEY_CLASSES_ROOT and dlopen, and
// the registration of server classes.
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
#include "platform/win32/Registry.h"

namespace {

struct Apartment {
  int count = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local Apartment t_apartment;

std::atomic<zeqx::RegistrationScope> g_scope{zeqx::RegistrationScope::Machine};

// The default value of a key as text, when it is one.
std::optional<std::wstring> ReadDefaultText(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  std::vector<BYTE> bytes;
  LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size);
  if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    bytes.resize(size);
    rc = RegQueryValueExW(key, nullptr, nullptr, &type, bytes.data(), &size);
  } else {
    rc = ERROR_FILE_NOT_FOUND;
  }
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  std::u16string text(std::min<size_t>(size, bytes.size()) / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return zeqx::Utf16ToWide(text);
}

// Sets a REG_SZ value (UTF-16 with its terminator), creating the key.
bool WriteText(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const std::u16string data = zeqx::WideToUtf16(value);
  const LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>((data.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

bool DeleteKey(HKEY root, const std::wstring& path) {
  const LONG rc = RegDeleteKeyW(root, path.c_str());
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

// Server libraries stay loaded for the life of the process: objects they
// made may outlive any apartment, and their code must stay mapped for them.
LPFNGETCLASSOBJECT LoadServer(const std::string& path, HRESULT* failure) {
  static std::mutex mutex;
  static std::map<std::string, LPFNGETCLASSOBJECT>* loaded = new std::map<std::string, LPFNGETCLASSOBJECT>();
  std::lock_guard<std::mutex> lock(mutex);
  auto found = loaded->find(path);
  if (found != loaded->end()) return found->second;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "zeqx: cannot load the server library %s: %s\n", path.c_str(), dlerror());
    *failure = CO_E_DLLNOTFOUND;
    return nullptr;
  }
  auto entry = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(handle, "DllGetClassObject"));
  if (entry == nullptr) {
    dlclose(handle);
    *failure = CO_E_ERRORINDLL;
    return nullptr;
  }
  (*loaded)[path] = entry;
  return entry;
}

const wchar_t kClasses[] = L"SOFTWARE\\Classes\\";

HKEY RegistrationRoot() {
  return g_scope.load() == zeqx::RegistrationScope::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD model) {
  const DWORD wanted = (model & COINIT_APARTMENTTHREADED) != 0 ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
  Apartment& apartment = t_apartment;
  if (apartment.count > 0 && apartment.model != wanted) return RPC_E_CHANGED_MODE;
  if (apartment.count == INT_MAX) return E_OUTOFMEMORY;
  apartment.model = wanted;
  return apartment.count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  if (t_apartment.count > 0) --t_apartment.count;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (progId == nullptr || clsid == nullptr) return E_INVALIDARG;
  if (*progId == L'\0') return CO_E_CLASSSTRING;
  const auto text = ReadDefaultText(HKEY_CLASSES_ROOT, std::wstring(progId) + L"\\CLSID");
  if (!text || !zeqx::ParseGuid(text->c_str(), clsid)) return CO_E_CLASSSTRING;
  return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (text == nullptr || clsid == nullptr) return E_INVALIDARG;
  if (text[0] == L'{') return zeqx::ParseGuid(text, clsid) ? S_OK : CO_E_CLASSSTRING;
  return CLSIDFromProgID(text, clsid);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (t_apartment.count == 0) return CO_E_NOTINITIALIZED;
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  const auto path = ReadDefaultText(HKEY_CLASSES_ROOT, L"CLSID\\" + zeqx::FormatGuid(clsid) + L"\\InprocServer32");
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
  classFactory->Release();
  return hr;
}

HRESULT OleRun(IUnknown* object) { return object == nullptr ? E_INVALIDARG : S_OK; }

namespace zeqx {

void SetRegistrationScope(RegistrationScope scope) { g_scope.store(scope); }

HRESULT RegisterServerClass(REFCLSID clsid, LPCWSTR progId, LPCWSTR description, const void* addressInLibrary) {
  if (progId == nullptr || *progId == L'\0') return E_INVALIDARG;
  Dl_info info = {};
  if (dladdr(addressInLibrary, &info) == 0 || info.dli_fname == nullptr) return E_UNEXPECTED;
  char* absolute = realpath(info.dli_fname, nullptr);
  if (absolute == nullptr) return E_UNEXPECTED;
  const std::wstring library = Utf8ToWide(absolute);
  std::free(absolute);

  const HKEY root = RegistrationRoot();
  const std::wstring classes = kClasses;
  const std::wstring guid = FormatGuid(clsid);
  const std::wstring text = description != nullptr ? description : L"";
  const std::wstring clsidKey = classes + L"CLSID\\" + guid;
  const bool written = WriteText(root, classes + progId, nullptr, text) &&
                       WriteText(root, classes + progId + L"\\CLSID", nullptr, guid) &&
                       WriteText(root, clsidKey, nullptr, text) &&
                       WriteText(root, clsidKey + L"\\ProgID", nullptr, progId) &&
                       WriteText(root, clsidKey + L"\\InprocServer32", nullptr, library) &&
                       WriteText(root, clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  return written ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterServerClass(REFCLSID clsid, LPCWSTR progId) {
  if (progId == nullptr || *progId == L'\0') return E_INVALIDARG;
  const HKEY root = RegistrationRoot();
  const std::wstring classes = kClasses;
  const std::wstring guid = FormatGuid(clsid);
  const std::wstring clsidKey = classes + L"CLSID\\" + guid;
  bool removed = DeleteKey(root, clsidKey + L"\\InprocServer32") && DeleteKey(root, clsidKey + L"\\ProgID") &&
                 DeleteKey(root, clsidKey);
  // The ProgID goes only when it still names this class: another server may
  // have taken it over since.
  const std::wstring progKey = classes + progId;
  const auto named = ReadDefaultText(root, progKey + L"\\CLSID");
  GUID current;
  if (named && ParseGuid(named->c_str(), &current) && current == clsid) {
    removed = DeleteKey(root, progKey + L"\\CLSID") && DeleteKey(root, progKey) && removed;
  }
  return removed ? S_OK : SELFREG_E_CLASS;
}

}  // namespace zeqx

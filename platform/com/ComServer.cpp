// The class factory that serves a server's class, and the registration of
// server classes under HKEY_CLASSES_ROOT.
#include "platform/com/ComServer.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/base/TextCodec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComRegistry_p.h"

namespace zeqx {
namespace {

// Serves a library's class through a factory, and writes or deletes the registry keys that
// activation reads. ServeClassObject checks the requested class and wraps the creator function in
// a ClassFactory, which runs it on each CreateInstance. RegisterServerClass finds the library file
// from an address inside it and stores its path; UnregisterServerClass takes the keys away again.
// Both choose their root from this process-wide scope at the time of the call, so the scope must
// be set first, and to the same value for removal as for registration.
std::atomic<RegistrationScope> g_scope{RegistrationScope::Machine};

const wchar_t kClasses[] = L"SOFTWARE\\Classes\\";

HKEY RegistrationRoot() { return g_scope.load() == RegistrationScope::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// Sets a REG_SZ value (UTF-16 with its terminator), creating the key.
bool WriteText(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  // Opens the key when it already exists, so registering again overwrites the old values.
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const std::u16string data = WideToUtf16(value);
  // The size is in bytes and includes the terminator: 5 UTF-16 units give (5 + 1) * 2 = 12. A null
  // name sets the key's default value.
  const LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>((data.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// RegDeleteKeyW refuses a key that still has subkeys, so callers delete children first. A key that
// is already gone counts as deleted, which makes removal repeatable.
bool DeleteKey(HKEY root, const std::wstring& path) {
  const LONG rc = RegDeleteKeyW(root, path.c_str());
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

// Holds only the creator function, so one factory can make any number of objects. The private
// destructor leaves Release as the way to end it.
class ClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit ClassFactory(ObjectCreator create) : m_create(create) {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    IUnknown* created = nullptr;
    // Running out of memory becomes an HRESULT here, because a COM caller expects a return code
    // and not a C++ exception.
    try {
      created = m_create();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (created == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = created->QueryInterface(iid, object);
    // Drops the creator's reference. On success the count goes 1, 2, 1 and the caller owns the
    // rest; when the interface is refused it goes from 1 to 0 and the object is destroyed.
    created->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }  // servers are never unloaded

 private:
  ~ClassFactory() override = default;
  ObjectCreator m_create;
};

}  // namespace

HRESULT ServeClassObject(REFCLSID requested, REFIID iid, void** object, REFCLSID served, ObjectCreator create) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (requested != served) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new ClassFactory(create);
  const HRESULT hr = factory->QueryInterface(iid, object);
  // As with created objects, the caller's reference comes from QueryInterface and the initial one
  // is given up, so a refused interface leaves no factory behind.
  factory->Release();
  return hr;
}

void SetRegistrationScope(RegistrationScope scope) { g_scope.store(scope); }

HRESULT RegisterServerClass(REFCLSID clsid, LPCWSTR progId, LPCWSTR description, const void* addressInLibrary) {
  if (progId == nullptr || *progId == L'\0') return E_INVALIDARG;
  Dl_info info = {};
  // dladdr finds the loaded library that contains the address, so a server need not know its own
  // file name.
  if (dladdr(addressInLibrary, &info) == 0 || info.dli_fname == nullptr) return E_UNEXPECTED;
  // The loader may report a relative name, which would not resolve from another working directory.
  // With a null buffer realpath allocates the result, hence the free below.
  char* absolute = realpath(info.dli_fname, nullptr);
  if (absolute == nullptr) return E_UNEXPECTED;
  const std::wstring library = Utf8ToWide(absolute);
  std::free(absolute);

  const HKEY root = RegistrationRoot();
  const std::wstring classes = kClasses;
  const std::wstring guid = FormatGuid(clsid);
  const std::wstring text = description != nullptr ? description : L"";
  const std::wstring clsidKey = classes + L"CLSID\\" + guid;
  // The chain stops at the first failed write; keys written before it stay.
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
  // Subkeys go before their parent, and a failure skips the remaining deletes of this group.
  bool removed = DeleteKey(root, clsidKey + L"\\InprocServer32") && DeleteKey(root, clsidKey + L"\\ProgID") &&
                 DeleteKey(root, clsidKey);
  // The ProgID goes only when it still names this class: another server may
  // have taken it over since.
  const std::wstring progKey = classes + progId;
  // Read from the root being cleaned and not from the merged HKEY_CLASSES_ROOT, so the answer
  // concerns the key that would be deleted.
  const auto named = ReadDefaultText(root, progKey + L"\\CLSID");
  GUID current;
  if (named && ParseGuid(named->c_str(), &current) && current == clsid) {
    // The earlier result comes last so that the ProgID keys are still tried after a failure above,
    // while that failure is still reported.
    removed = DeleteKey(root, progKey + L"\\CLSID") && DeleteKey(root, progKey) && removed;
  }
  return removed ? S_OK : SELFREG_E_CLASS;
}

}  // namespace zeqx

// A tiny in-process server for the activation tests: one class, whose
// objects keep a number and a text, add, fail on request and hand out
// children.
#include "tests/platform/com/server/TestServer.h"

#include <atomic>

#include "platform/com/DispatchObject.h"

namespace {

// Implements a COM server library with one creatable class, whose objects answer calls by DISPID
// through a static member table. A call arrives as a DispatchCall, from which a handler reads its
// arguments and into which it puts its result, returning an HRESULT. The objects share one live
// count, raised on construction and lowered on destruction, which clients can read as a property.
// The exported functions at the end create, register and unregister the class under one CLSID and
// ProgID.
std::atomic<int> g_live{0};

// Counts the server's objects so that tests can see references balance.
class Counted : public zeqx::DispatchObject {
 public:
  Counted(const zeqx::DispatchTable& table, REFIID iid) : DispatchObject(table, iid) { ++g_live; }
  ~Counted() override { --g_live; }
};

class Child final : public Counted {
 public:
  Child() : Counted(Table(), UUIDOF(ITestChild)) {}
  // Static, so the constructor can call it before the object exists. The table is built on the
  // first call and shared by later children.
  static const zeqx::DispatchTable& Table() {
    static const zeqx::DispatchTable table(L"TestChild", {
        zeqx::Member<&Child::GetName>(kDispName, DISPATCH_PROPERTYGET, L"Name", 0),
    });
    return table;
  }
  HRESULT GetName(zeqx::DispatchCall& call) { return call.Return(L"child"); }
};

class App final : public Counted {
 public:
  App() : Counted(Table(), UUIDOF(ITestApp)) {}
  static const zeqx::DispatchTable& Table() {
    // Value and Name are listed twice under one DISPID; the get or put flag decides which handler
    // runs.
    static const zeqx::DispatchTable table(L"TestApp", {
        zeqx::Member<&App::GetValue>(kDispValue, DISPATCH_PROPERTYGET, L"Value", 0),
        zeqx::Member<&App::PutValue>(kDispValue, DISPATCH_PROPERTYPUT, L"Value", 1),
        zeqx::Member<&App::GetName>(kDispName, DISPATCH_PROPERTYGET, L"Name", 0),
        zeqx::Member<&App::PutName>(kDispName, DISPATCH_PROPERTYPUT, L"Name", 1),
        zeqx::Member<&App::Add>(kDispAdd, DISPATCH_METHOD, L"Add", 2, 3),
        zeqx::Member<&App::Fail>(kDispFail, DISPATCH_METHOD, L"Fail", 0),
        zeqx::Member<&App::GetChild>(kDispChild, DISPATCH_PROPERTYGET, L"Child", 0),
        zeqx::Member<&App::GetLive>(kDispLiveObjects, DISPATCH_PROPERTYGET, L"LiveObjects", 0),
        zeqx::Member<&App::Echo>(kDispEcho, DISPATCH_METHOD, L"Echo", 0, 20),
    });
    return table;
  }

  HRESULT GetValue(zeqx::DispatchCall& call) { return call.Return(m_value); }
  HRESULT PutValue(zeqx::DispatchCall& call) { return call.Get(0, m_value); }
  HRESULT GetName(zeqx::DispatchCall& call) { return call.Return(m_name.c_str()); }
  HRESULT PutName(zeqx::DispatchCall& call) { return call.Get(0, m_name); }
  HRESULT Add(zeqx::DispatchCall& call) {
    double sum = 0;
    for (UINT k = 0; k < call.Count(); ++k) {
      // An omitted argument adds nothing and is not converted: 1, missing and 2 give 3.
      if (call.IsMissing(k)) continue;
      double term = 0;
      const HRESULT hr = call.Get(k, term);
      if (FAILED(hr)) return hr;
      sum += term;
    }
    return call.Return(sum);
  }
  HRESULT Fail(zeqx::DispatchCall& call) {
    return call.Fail(static_cast<HRESULT>(0x800A03ECL), L"The test server refused.");
  }
  // A new Child starts with one reference. Passing false hands that one to the variant; adding
  // another would keep the child alive for good and the live count too high.
  HRESULT GetChild(zeqx::DispatchCall& call) { return call.Return(_variant_t(new Child(), false)); }
  // The App being asked counts too, so with one child held the result is 2.
  HRESULT GetLive(zeqx::DispatchCall& call) { return call.Return(static_cast<long>(g_live.load())); }
  // Without arguments there is no Arg(0) to read, so the call succeeds with no result. Arguments
  // after the first are ignored.
  HRESULT Echo(zeqx::DispatchCall& call) { return call.Count() == 0 ? S_OK : call.Return(call.Arg(0)); }

 private:
  double m_value = 0;
  std::wstring m_name;
};

IUnknown* CreateApp() { return static_cast<IDispatch*>(new App()); }

}  // namespace

// Passes on the function that makes an App; no App is built here.
STDAPI_EXPORT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return zeqx::ServeClassObject(clsid, iid, object, kTestServerClsid, CreateApp);
}

STDAPI_EXPORT DllRegisterServer() {
  return zeqx::RegisterServerClass(kTestServerClsid, TEST_SERVER_PROGID, L"ZeQx test server",
                                   reinterpret_cast<const void*>(&DllGetClassObject));
}

// Must name the same CLSID and ProgID as the registration above, or entries would stay behind.
STDAPI_EXPORT DllUnregisterServer() { return zeqx::UnregisterServerClass(kTestServerClsid, TEST_SERVER_PROGID); }

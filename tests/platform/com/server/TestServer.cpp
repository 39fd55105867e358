// A tiny in-process server for the activation tests: one class, whose
// objects keep a number and a text, add, fail on request and hand out
// children.
#include "tests/platform/com/server/TestServer.h"

#include <atomic>
#include <string>

#include "platform/com/ComServer.h"
#include "platform/com/DispatchObject.h"

namespace {

// Serves the tests with two kinds of late-bound object: an App, which CreateApp makes for the
// server macro, and the Child objects that an App hands out. Both classes give their base a table
// that leads from a DISPID and a kind of call to a member function. Such a function reads its
// arguments from the DispatchCall and puts its answer there, and its HRESULT is the outcome of the
// call. The constructor and destructor of Counted keep g_live for both classes, so a lost or
// doubled reference shows as a wrong number of live objects.
std::atomic<int> g_live{0};
// Goes up with each new child and is not taken back when one dies, so a serial is not used twice.
std::atomic<long> g_serials{0};

// Counts the server's objects so that tests can see references balance.
class Counted : public zeqx::DispatchObject {
 public:
  Counted(const zeqx::DispatchTable& table, REFIID iid) : DispatchObject(table, iid) { ++g_live; }
  ~Counted() override { --g_live; }
};

class Child final : public Counted {
 public:
  Child() : Counted(Table(), UUIDOF(ITestChild)) {}
  static const zeqx::DispatchTable& Table() {
    // A function-local static is built on first use, so the table is ready when a constructor
    // passes it to the base, and later objects share it.
    static const zeqx::DispatchTable table(L"TestChild", {
        zeqx::Member<&Child::GetName>(kDispName, DISPATCH_PROPERTYGET, L"Name", 0),
        zeqx::Member<&Child::GetSerial>(kDispSerial, DISPATCH_PROPERTYGET, L"Serial", 0),
    });
    return table;
  }
  HRESULT GetName(zeqx::DispatchCall& call) { return call.Return(L"child"); }
  HRESULT GetSerial(zeqx::DispatchCall& call) { return call.Return(m_serial); }
  long Serial() const { return m_serial; }
  std::wstring JournalLabel() const override { return L"TestChild " + std::to_wstring(m_serial); }

 private:
  // The increment comes first, so the first child gets 1; being atomic, it gives children made at
  // the same moment different serials.
  const long m_serial = ++g_serials;
};

class App final : public Counted {
 public:
  App() : Counted(Table(), UUIDOF(ITestApp)) {}
  static const zeqx::DispatchTable& Table() {
    // The last numbers of a row bound the argument count: Add takes 2 to 3, while GetValue with
    // its single 0 takes none.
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
        zeqx::Member<&App::Adopt>(kDispAdopt, DISPATCH_METHOD, L"Adopt", 0, 1),
        zeqx::Member<&App::Present>(kDispPresent, DISPATCH_METHOD, L"Present", 1, 16),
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
      // An omitted argument adds nothing, so 2, missing, 3 gives 5; one that cannot be read as a
      // number ends the call with its error and no sum.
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
  // With false the variant takes over the new child's reference instead of adding one, which
  // nobody would release.
  HRESULT GetChild(zeqx::DispatchCall& call) { return call.Return(_variant_t(new Child(), false)); }
  HRESULT GetLive(zeqx::DispatchCall& call) { return call.Return(static_cast<long>(g_live.load())); }
  // Without arguments the call succeeds and leaves the result unset, which lets a client test an
  // object member that answers nothing.
  HRESULT Echo(zeqx::DispatchCall& call) { return call.Count() == 0 ? S_OK : call.Return(call.Arg(0)); }
  HRESULT Present(zeqx::DispatchCall& call) {
    std::wstring mask;
    // Runs over all 16 positions and not just Count(), so the mask has a fixed length: three
    // arguments with the second missing give "+-+" and 13 more dashes.
    for (UINT k = 0; k < 16; ++k) mask += call.IsMissing(k) ? L'-' : L'+';
    return call.Return(mask.c_str());
  }
  HRESULT Adopt(zeqx::DispatchCall& call) {
    Child* child = nullptr;
    // The pointer is read after success alone, and nothing of the child is kept beyond its serial.
    const HRESULT hr = call.GetOwn(0, child);
    return FAILED(hr) ? hr : call.Return(child->Serial());
  }

 private:
  double m_value = 0;
  std::wstring m_name;
};

IUnknown* CreateApp() { return static_cast<IDispatch*>(new App()); }

}  // namespace

ZEQX_COM_SERVER(kTestServerClsid, TEST_SERVER_PROGID, L"ZeQx test server", CreateApp)

// The cost of a late-bound call: a put of a VT_R8 and a get of a BSTR by
// DISPID through the support library's helpers into an in-process object,
// against the same two calls made directly through its virtual interface.
// Prints the ratio, and counts heap allocations per call (a put of a number
// must make none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/com/DispatchObject.h"

// Counts every allocation of the process (operator new comes here too).
static std::atomic<long> g_allocations{0};
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

// A dual interface: the same members by vtable and by DISPID.
struct ICounter : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE put_Value(double value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
};
DECLARE_INTERFACE_ID(ICounter, 0x3D7C0B1A, 0x55E2, 0x4C0F, 0x8A, 0x11, 0x2B, 0x6D, 0x90, 0x3E, 0x17, 0x44);

namespace {

constexpr DISPID kValue = 0x6;
constexpr DISPID kName = 0x6e;

class Counter final : public zeqx::DispatchObject, public ICounter {
 public:
  Counter() : DispatchObject(Table(), UUIDOF(ICounter)) {}
  static const zeqx::DispatchTable& Table() {
    static const zeqx::DispatchTable table(L"Counter", {
        zeqx::Member<&Counter::PutValue>(kValue, DISPATCH_PROPERTYPUT, L"Value", 1),
        zeqx::Member<&Counter::GetName>(kName, DISPATCH_PROPERTYGET, L"Name", 0),
    });
    return table;
  }
  HRESULT PutValue(zeqx::DispatchCall& call) { return call.Get(0, m_value); }
  HRESULT GetName(zeqx::DispatchCall& call) { return call.Return(L"Sheet1"); }

  HRESULT STDMETHODCALLTYPE put_Value(double value) override {
    m_value = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override {
    *name = SysAllocString(L"Sheet1");
    return S_OK;
  }
  // ICounter's IUnknown and IDispatch are the object's own.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == UUIDOF(ICounter)) {
      DispatchObject::AddRef();
      *object = static_cast<ICounter*>(this);
      return S_OK;
    }
    return DispatchObject::QueryInterface(iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return DispatchObject::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return DispatchObject::Release(); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return DispatchObject::GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return DispatchObject::GetTypeInfo(index, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    return DispatchObject::GetIDsOfNames(reserved, names, count, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID reserved, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) override {
    return DispatchObject::Invoke(id, reserved, lcid, flags, params, result, excepInfo, argError);
  }

 private:
  ~Counter() override = default;
  double m_value = 0;
};

_com_ptr_t<ICounter> MakeCounter() {
  auto* counter = new Counter();
  _com_ptr_t<ICounter> holder(static_cast<ICounter*>(counter));
  counter->DispatchObject::Release();  // the holder keeps the only reference
  return holder;
}

void BM_DispatchRoundTrip(benchmark::State& state) {
  const _com_ptr_t<ICounter> counter = MakeCounter();
  double value = 0;
  for (auto _ : state) {
    _com_dispatch_propput(counter, kValue, value);
    _bstr_t name = _com_dispatch_propget(counter, kName);
    benchmark::DoNotOptimize(name.GetBSTR());
    value += 1;
  }
}
BENCHMARK(BM_DispatchRoundTrip);

void BM_DirectVirtualCall(benchmark::State& state) {
  const _com_ptr_t<ICounter> counter = MakeCounter();
  double value = 0;
  for (auto _ : state) {
    counter->put_Value(value);
    BSTR name = nullptr;
    counter->get_Name(&name);
    benchmark::DoNotOptimize(name);
    SysFreeString(name);
    value += 1;
  }
}
BENCHMARK(BM_DirectVirtualCall);

// Allocations per call: a put of a number, and a get of a text (whose BSTR
// is the one allocation it needs).
void BM_DispatchPutR8(benchmark::State& state) {
  const _com_ptr_t<ICounter> counter = MakeCounter();
  const long before = g_allocations.load();
  for (auto _ : state) _com_dispatch_propput(counter, kValue, 2.5);
  state.counters["allocs_per_call"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatchPutR8);

void BM_DispatchGetBstr(benchmark::State& state) {
  const _com_ptr_t<ICounter> counter = MakeCounter();
  const long before = g_allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(_com_dispatch_propget(counter, kName));
  state.counters["allocs_per_call"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DispatchGetBstr);

// Keeps the time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    auto it = m_times.find(name);
    return it == m_times.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double dispatch = reporter.Time("BM_DispatchRoundTrip");
  const double direct = reporter.Time("BM_DirectVirtualCall");
  if (dispatch > 0 && direct > 0) {
    std::printf("dispatch round trip / direct virtual call: %.2f\n", dispatch / direct);
  }
  benchmark::Shutdown();
  return 0;
}

// Table-driven IDispatch for server objects, their class factory and the
// call journal.
#include "platform/com/DispatchObject.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <stdexcept>

#include "platform/base/TextCodec.h"
#include "platform/com/ComObject.h"
#include "platform/com/OleAuto_p.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win32/Crt.h"

namespace zeqx {

// --- DispatchCall

VARTYPE DispatchCall::PassedType(UINT i) const { return m_params.rgvarg[m_params.cArgs - 1 - i].vt; }

bool DispatchCall::IsMissing(UINT i) const {
  return i >= m_count || (m_args[i].vt == VT_ERROR && m_args[i].scode == DISP_E_PARAMNOTFOUND);
}

HRESULT DispatchCall::Converted(UINT i, VARTYPE vt, VARIANT& out) {
  HRESULT hr = IsMissing(i) ? DISP_E_PARAMNOTFOUND : VariantChangeType(&out, &m_args[i], 0, vt);
  if (FAILED(hr) && m_argError != nullptr && i < m_count) *m_argError = m_params.cArgs - 1 - i;
  if (hr == E_NOINTERFACE || hr == DISP_E_BADVARTYPE) hr = DISP_E_TYPEMISMATCH;
  return hr;
}

HRESULT DispatchCall::Get(UINT i, VARTYPE vt, _variant_t& out) { return Converted(i, vt, out); }

namespace {

// Reads argument i as vt and hands the member to out.
template <class T>
HRESULT Read(DispatchCall& call, UINT i, VARTYPE vt, T VARIANT::*member, T& out) {
  if (i < call.Count() && call.Arg(i).vt == vt) {  // the usual case needs no conversion
    out = call.Arg(i).*member;
    return S_OK;
  }
  _variant_t value;
  const HRESULT hr = call.Get(i, vt, value);
  if (SUCCEEDED(hr)) out = value.*member;
  return hr;
}

}  // namespace

HRESULT DispatchCall::Get(UINT i, LONG& out) { return Read(*this, i, VT_I4, &VARIANT::lVal, out); }
HRESULT DispatchCall::Get(UINT i, short& out) { return Read(*this, i, VT_I2, &VARIANT::iVal, out); }
HRESULT DispatchCall::Get(UINT i, double& out) { return Read(*this, i, VT_R8, &VARIANT::dblVal, out); }
HRESULT DispatchCall::Get(UINT i, float& out) { return Read(*this, i, VT_R4, &VARIANT::fltVal, out); }

HRESULT DispatchCall::Get(UINT i, bool& out) {
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = Read(*this, i, VT_BOOL, &VARIANT::boolVal, value);
  if (SUCCEEDED(hr)) out = value != VARIANT_FALSE;
  return hr;
}

HRESULT DispatchCall::Get(UINT i, std::wstring& out) {
  _variant_t value;
  const HRESULT hr = Get(i, VT_BSTR, value);
  if (SUCCEEDED(hr)) out.assign(value.bstrVal != nullptr ? value.bstrVal : L"", SysStringLen(value.bstrVal));
  return hr;
}

HRESULT DispatchCall::Get(UINT i, IDispatchPtr& out) {
  _variant_t value;
  const HRESULT hr = Get(i, VT_DISPATCH, value);
  if (SUCCEEDED(hr)) out = value.pdispVal;
  return hr;
}

HRESULT DispatchCall::Return(_variant_t value) {
  if (m_result != nullptr) {
    VariantClear(m_result);
    *m_result = value.Detach();
  }
  return S_OK;
}

HRESULT DispatchCall::Fail(HRESULT code, const wchar_t* description) {
  if (m_excepInfo != nullptr) {
    *m_excepInfo = EXCEPINFO{};
    m_excepInfo->scode = code;
    m_excepInfo->bstrDescription = SysAllocString(description);
    m_excepInfo->bstrSource = SysAllocString(m_source);
  }
  return DISP_E_EXCEPTION;
}

// --- DispatchTable

DispatchTable::DispatchTable(const wchar_t* interfaceName, std::initializer_list<DispatchMember> members)
    : m_name(interfaceName), m_members(members) {
  std::stable_sort(m_members.begin(), m_members.end(),
                   [](const DispatchMember& a, const DispatchMember& b) { return a.id < b.id; });
}

const DispatchMember* DispatchTable::Find(DISPID id, WORD kind) const {
  auto it = std::lower_bound(m_members.begin(), m_members.end(), id,
                             [](const DispatchMember& m, DISPID value) { return m.id < value; });
  for (; it != m_members.end() && it->id == id; ++it) {
    if ((it->kinds & kind) != 0) return &*it;
  }
  return nullptr;
}

const DispatchMember* DispatchTable::FindName(const wchar_t* name) const {
  if (name == nullptr) return nullptr;
  for (const DispatchMember& m : m_members) {
    if (_wcsicmp(m.name, name) == 0) return &m;
  }
  return nullptr;
}

// --- Journal

DispatchJournal& DispatchJournal::Instance() {
  static DispatchJournal* journal = new DispatchJournal();  // outlives every object, at exit too
  return *journal;
}

void DispatchJournal::Start() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.clear();
  m_recording.store(true);
}

void DispatchJournal::Stop() { m_recording.store(false); }

std::vector<DispatchJournalEntry> DispatchJournal::Entries() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_entries;
}

void DispatchJournal::Record(DispatchJournalEntry entry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_recording.load()) m_entries.push_back(std::move(entry));
}

std::wstring VarTypeName(VARTYPE vt) {
  static const struct {
    VARTYPE vt;
    const wchar_t* name;
  } kNames[] = {{VT_EMPTY, L"VT_EMPTY"}, {VT_NULL, L"VT_NULL"},       {VT_I2, L"VT_I2"},
                {VT_I4, L"VT_I4"},       {VT_R4, L"VT_R4"},           {VT_R8, L"VT_R8"},
                {VT_CY, L"VT_CY"},       {VT_DATE, L"VT_DATE"},       {VT_BSTR, L"VT_BSTR"},
                {VT_DISPATCH, L"VT_DISPATCH"}, {VT_ERROR, L"VT_ERROR"}, {VT_BOOL, L"VT_BOOL"},
                {VT_VARIANT, L"VT_VARIANT"}, {VT_UNKNOWN, L"VT_UNKNOWN"}, {VT_DECIMAL, L"VT_DECIMAL"},
                {VT_I1, L"VT_I1"},       {VT_UI1, L"VT_UI1"},         {VT_UI2, L"VT_UI2"},
                {VT_UI4, L"VT_UI4"},     {VT_I8, L"VT_I8"},           {VT_UI8, L"VT_UI8"},
                {VT_INT, L"VT_INT"},     {VT_UINT, L"VT_UINT"}};
  std::wstring prefix;
  if ((vt & VT_BYREF) != 0) prefix += L"VT_BYREF|";
  if ((vt & VT_ARRAY) != 0) prefix += L"VT_ARRAY|";
  const VARTYPE base = static_cast<VARTYPE>(vt & VT_TYPEMASK);
  for (const auto& n : kNames) {
    if (n.vt == base) return prefix + n.name;
  }
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"0x%04X", static_cast<unsigned>(base));
  return prefix + buffer;
}

namespace {

std::wstring ValueText(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return L"";
    case VT_ERROR: {
      wchar_t buffer[16];
      std::swprintf(buffer, 16, L"0x%08X", static_cast<unsigned>(value.scode));
      return buffer;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: return value.punkVal != nullptr ? L"(object)" : L"(null)";
    default: break;
  }
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, &value, VARIANT_NOVALUEPROP, VT_BSTR))) return L"?";
  std::wstring result(text.bstrVal != nullptr ? text.bstrVal : L"", SysStringLen(text.bstrVal));
  VariantClear(&text);
  return result;
}

}  // namespace

// --- DispatchObject

HRESULT DispatchObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_iid) {
    AddRef();
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG DispatchObject::Release() {
  const ULONG left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_INVALIDARG;
  *count = 0;
  return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  const DispatchMember* member = m_table.FindName(names[0]);
  ids[0] = member != nullptr ? member->id : DISPID_UNKNOWN;
  // Named arguments are not offered.
  for (UINT k = 1; k < count; ++k) ids[k] = DISPID_UNKNOWN;
  return member != nullptr && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT DispatchObject::Dispatch(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result,
                                 EXCEPINFO* excepInfo, UINT* argError, const DispatchMember** found) {
  const DispatchMember* member = m_table.Find(id, flags);
  *found = member;
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (put) {
    if (params.cNamedArgs != 1 || params.rgdispidNamedArgs == nullptr ||
        params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
      return params.cNamedArgs > 1 ? DISP_E_NONAMEDARGS : DISP_E_PARAMNOTFOUND;
    }
  } else if (params.cNamedArgs != 0) {
    return DISP_E_NONAMEDARGS;
  }
  const UINT count = params.cArgs;
  if (count < member->minArgs || count > member->maxArgs) return DISP_E_BADPARAMCOUNT;

  VariantBuffer buffer(count);
  VARIANT* args = buffer.data();
  for (UINT k = 0; k < count; ++k) {
    const HRESULT hr = DereferenceVariant(params.rgvarg[count - 1 - k], args[k]);
    if (FAILED(hr)) {
      if (argError != nullptr) *argError = count - 1 - k;
      return DISP_E_TYPEMISMATCH;
    }
  }
  DispatchCall call(id, flags, params, args, count, result, excepInfo, argError, m_table.name());
  // No exception may leave an object: callers see HRESULTs only.
  try {
    return member->handler(*this, call);
  } catch (const _com_error& e) {
    return e.Description().length() > 0 ? call.Fail(e.Error(), e.Description()) : e.Error();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    return call.Fail(E_FAIL, Utf8ToWide(e.what()).c_str());
  } catch (CException* e) {
    // The MFC layer throws by pointer; the catcher ends the exception.
    const auto* ole = dynamic_cast<const COleException*>(e);
    const HRESULT code = ole != nullptr ? ole->m_sc : E_FAIL;
    wchar_t text[512];
    if (!e->GetErrorMessage(text, 512)) text[0] = L'\0';
    e->Delete();
    return call.Fail(code, text);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* excepInfo, UINT* argError) {
  static const DISPPARAMS kNone = {nullptr, nullptr, 0, 0};
  const DISPPARAMS& p = params != nullptr ? *params : kNone;
  if (p.cArgs > 0 && p.rgvarg == nullptr) return E_INVALIDARG;
  if (result != nullptr) VariantInit(result);
  const DispatchMember* member = nullptr;
  const HRESULT hr = Dispatch(id, flags, p, result, excepInfo, argError, &member);

  DispatchJournal& journal = DispatchJournal::Instance();
  if (journal.IsRecording()) {
    DispatchJournalEntry entry{m_table.name(), member != nullptr ? member->name : L"", flags, id, {}, hr};
    for (UINT k = 0; k < p.cArgs; ++k) {
      const VARIANT& passed = p.rgvarg[p.cArgs - 1 - k];
      VARIANT value;
      if (FAILED(DereferenceVariant(passed, value))) VariantInit(&value);
      entry.args.push_back({passed.vt, value.vt, ValueText(value)});
    }
    journal.Record(std::move(entry));
  }
  return hr;
}

// --- Class factory

namespace {

class ClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit ClassFactory(ObjectCreator create) : m_create(create) {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    IUnknown* created = nullptr;
    try {
      created = m_create();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (created == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = created->QueryInterface(iid, object);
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
  factory->Release();
  return hr;
}

}  // namespace zeqx

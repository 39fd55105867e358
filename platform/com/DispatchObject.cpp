// Table-driven IDispatch for server objects.
#include "platform/com/DispatchObject.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "platform/base/TextCodec.h"
#include "platform/com/DispatchJournal.h"
#include "platform/com/OleAuto_p.h"
#include "platform/win32/Crt.h"

namespace zeqx {
namespace {

// Answered by every DispatchObject and by nothing else: the only way from
// an IUnknown to the object behind it. {6F3C2A90-54E1-4B7D-A1C8-2E9D0B7F5C31}
constexpr IID kIID_OwnObject = {0x6F3C2A90, 0x54E1, 0x4B7D, {0xA1, 0xC8, 0x2E, 0x9D, 0x0B, 0x7F, 0x5C, 0x31}};

// Atomic because a layer may set it while calls on other threads are reading it; null means that
// no translator is set.
std::atomic<ForeignExceptionTranslator> g_translator{nullptr};

}  // namespace

void SetForeignExceptionTranslator(ForeignExceptionTranslator translator) { g_translator.store(translator); }

// --- DispatchCall

VARTYPE DispatchCall::PassedType(UINT i) const { return m_params.rgvarg[m_params.cArgs - 1 - i].vt; }

bool DispatchCall::IsMissing(UINT i) const {
  // An argument is left out either by passing fewer or by a VT_ERROR placeholder that holds its
  // position; any other error code counts as given. The range test comes first because m_args has
  // only m_count elements.
  return i >= m_count || (m_args[i].vt == VT_ERROR && m_args[i].scode == DISP_E_PARAMNOTFOUND);
}

HRESULT DispatchCall::Refuse(UINT i, HRESULT hr) {
  // Callers expect an index into rgvarg, which runs backwards: with 3 arguments, argument 0 is
  // reported as 2. An argument beyond the count has no slot there, so argError stays as it was.
  if (m_argError != nullptr && i < m_count) *m_argError = m_params.cArgs - 1 - i;
  return hr;
}

HRESULT DispatchCall::Converted(UINT i, VARTYPE vt, VARIANT& out) {
  // The missing test comes before the conversion, so that a placeholder is reported as missing and
  // not as a value of the wrong type.
  HRESULT hr = IsMissing(i) ? DISP_E_PARAMNOTFOUND : VariantChangeType(&out, &m_args[i], 0, vt);
  // Both codes mean here that the value does not fit the type asked for, so handlers see one code
  // for it; an overflow keeps its own.
  if (hr == E_NOINTERFACE || hr == DISP_E_BADVARTYPE) hr = DISP_E_TYPEMISMATCH;
  return FAILED(hr) ? Refuse(i, hr) : hr;
}

HRESULT DispatchCall::GetOwnObject(UINT i, DispatchObject*& out) {
  if (IsMissing(i)) return Refuse(i, DISP_E_PARAMNOTFOUND);
  const VARIANT& arg = m_args[i];
  // The caller's argument holds the object for the whole call.
  out = arg.vt == VT_DISPATCH || arg.vt == VT_UNKNOWN ? DispatchObject::Own(arg.punkVal) : nullptr;
  // A null pointer, a foreign object and a value that is no object all end here as a mismatch.
  return out != nullptr ? S_OK : Refuse(i, DISP_E_TYPEMISMATCH);
}

HRESULT DispatchCall::Get(UINT i, VARTYPE vt, _variant_t& out) { return Converted(i, vt, out); }

namespace {

// Reads argument i as vt and hands the member to out.
template <class T>
HRESULT Read(DispatchCall& call, UINT i, VARTYPE vt, T VARIANT::*member, T& out) {
  // Arg does not check its index, so the count is tested first. References were read through in
  // Dispatch, so a plain comparison of types is enough.
  if (i < call.Count() && call.Arg(i).vt == vt) {  // the usual case needs no conversion
    out = call.Arg(i).*member;
    return S_OK;
  }
  _variant_t value;
  const HRESULT hr = call.Get(i, vt, value);
  // On failure out keeps its old value, so a handler may read straight into its own field or
  // preset a default.
  if (SUCCEEDED(hr)) out = value.*member;
  return hr;
}

}  // namespace

HRESULT DispatchCall::Get(UINT i, LONG& out) { return Read(*this, i, VT_I4, &VARIANT::lVal, out); }
HRESULT DispatchCall::Get(UINT i, short& out) { return Read(*this, i, VT_I2, &VARIANT::iVal, out); }
// A whole number is the usual argument for a number or a flag (a colour, a
// size, Bold = 1): read exactly as the conversion would, without it.
HRESULT DispatchCall::Get(UINT i, double& out) {
  if (i < m_count && m_args[i].vt == VT_I4) {
    // A double holds every 32-bit integer exactly, so nothing is rounded.
    out = m_args[i].lVal;
    return S_OK;
  }
  return Read(*this, i, VT_R8, &VARIANT::dblVal, out);
}
HRESULT DispatchCall::Get(UINT i, float& out) { return Read(*this, i, VT_R4, &VARIANT::fltVal, out); }

HRESULT DispatchCall::Get(UINT i, bool& out) {
  if (i < m_count && m_args[i].vt == VT_I4) {
    out = m_args[i].lVal != 0;
    return S_OK;
  }
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = Read(*this, i, VT_BOOL, &VARIANT::boolVal, value);
  // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE: any nonzero value reads as true, as
  // in the VT_I4 branch above.
  if (SUCCEEDED(hr)) out = value != VARIANT_FALSE;
  return hr;
}

HRESULT DispatchCall::Get(UINT i, std::wstring& out) {
  if (i < m_count && m_args[i].vt == VT_BSTR) {  // read in place, not copied first
    const BSTR text = m_args[i].bstrVal;
    // A null BSTR is a valid empty text, and the explicit length keeps embedded nulls.
    out.assign(text != nullptr ? text : L"", SysStringLen(text));
    return S_OK;
  }
  _variant_t value;
  const HRESULT hr = Get(i, VT_BSTR, value);
  if (SUCCEEDED(hr)) out.assign(value.bstrVal != nullptr ? value.bstrVal : L"", SysStringLen(value.bstrVal));
  return hr;
}

HRESULT DispatchCall::Get(UINT i, IDispatchPtr& out) {
  _variant_t value;
  const HRESULT hr = Get(i, VT_DISPATCH, value);
  // The smart pointer takes a reference of its own, since value gives up its reference on return.
  if (SUCCEEDED(hr)) out = value.pdispVal;
  return hr;
}

HRESULT DispatchCall::Return(_variant_t value) {
  if (m_result != nullptr) {
    // Relies on Invoke having initialised the result. Clearing first also frees an earlier value
    // if a handler returns twice; Detach then moves ownership to the caller, so value's destructor
    // frees nothing.
    VariantClear(m_result);
    *m_result = value.Detach();
  }
  return S_OK;
}

HRESULT DispatchCall::Fail(HRESULT code, const wchar_t* description) {
  if (m_excepInfo != nullptr) {
    *m_excepInfo = EXCEPINFO{};
    // The code travels only in here: a caller that passes no EXCEPINFO sees just DISP_E_EXCEPTION.
    // Both strings belong to the caller, who frees them.
    m_excepInfo->scode = code;
    m_excepInfo->bstrDescription = SysAllocString(description);
    m_excepInfo->bstrSource = SysAllocString(m_source);
  }
  return DISP_E_EXCEPTION;
}

// --- DispatchTable

DispatchTable::DispatchTable(const wchar_t* interfaceName, std::initializer_list<DispatchMember> members)
    : m_name(interfaceName), m_members(members) {
  // Stable, so members with one id keep the order of the list; where their kinds overlap, Find
  // answers with the one listed first.
  std::stable_sort(m_members.begin(), m_members.end(),
                   [](const DispatchMember& a, const DispatchMember& b) { return a.id < b.id; });
  // Indexes are stored as unsigned short, so a larger table gets no index and is searched instead.
  if (m_members.empty() || m_members.size() > 0xFFFF) return;
  // Computed wide because the distance between two DISPIDs can exceed 32 bits. Ids from -4 to 10
  // give a span of 15.
  const long long span = static_cast<long long>(m_members.back().id) - m_members.front().id + 1;
  if (span > kDenseSpan) return;
  m_low = m_members.front().id;
  m_start.resize(static_cast<size_t>(span));
  size_t next = 0;
  // For ids 3, 3, 5 this gives m_start = {0, 2, 2}: the absent id 4 points at the member with id
  // 5, and Find rejects it by comparing ids.
  for (DISPID k = 0; k < span; ++k) {
    while (m_members[next].id < m_low + k) ++next;  // the last member ends every run
    m_start[k] = static_cast<unsigned short>(next);
  }
}

const DispatchMember* DispatchTable::Find(DISPID id, WORD kind) const {
  auto it = m_members.begin();
  if (!m_start.empty()) {
    const long long k = static_cast<long long>(id) - m_low;  // wide: ids may lie far apart
    if (k < 0 || k >= static_cast<long long>(m_start.size())) return nullptr;
    it += m_start[static_cast<size_t>(k)];
  } else {
    it = std::lower_bound(m_members.begin(), m_members.end(), id,
                          [](const DispatchMember& m, DISPID value) { return m.id < value; });
  }
  // A property's get and put share an id, so the whole run is walked. One common bit is enough: a
  // caller that passes DISPATCH_METHOD | DISPATCH_PROPERTYGET reaches a member that is only a get.
  for (; it != m_members.end() && it->id == id; ++it) {
    if ((it->kinds & kind) != 0) return &*it;
  }
  return nullptr;
}

const DispatchMember* DispatchTable::FindName(const wchar_t* name) const {
  if (name == nullptr) return nullptr;
  // Members are in id order, so a name listed under several ids yields the lowest.
  for (const DispatchMember& m : m_members) {
    if (_wcsicmp(m.name, name) == 0) return &m;
  }
  return nullptr;
}

// --- DispatchObject

HRESULT DispatchObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // The object's own interface is answered with the IDispatch pointer too, so its members are
  // reached through Invoke.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_iid) {
    AddRef();
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  // This layer's private question adds no reference: Own asks it while the
  // caller's reference holds the object, and would only give it back.
  if (iid == kIID_OwnObject) {
    *object = this;
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

DispatchObject* DispatchObject::Own(IUnknown* object) {
  void* own = nullptr;
  if (object == nullptr || FAILED(object->QueryInterface(kIID_OwnObject, &own)) || own == nullptr) return nullptr;
  // The cast from void* is right because QueryInterface stored exactly a DispatchObject* for this
  // IID.
  return static_cast<DispatchObject*>(own);  // the caller's reference keeps the object
}

std::wstring DispatchObject::JournalLabel() const { return m_table.name(); }

// Relaxed is enough: a new reference is made from one that already keeps the object alive.
ULONG DispatchObject::AddRef() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG DispatchObject::Release() {
  // acq_rel makes what other threads did before their Release visible to the thread that deletes.
  // The count is kept in a local because m_refs is gone after the delete.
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
  // With argument names in the request the member's id is still filled in, but the call fails,
  // since those names stay unknown.
  return member != nullptr && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT DispatchObject::Dispatch(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result,
                                 EXCEPINFO* excepInfo, UINT* argError, const DispatchMember** found) {
  // Handed out before any check, so that the journal can name the member even when the call is
  // refused below.
  const DispatchMember* member = m_table.Find(id, flags);
  *found = member;
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (put) {
    // The new value must be the single named argument. Named arguments come first in rgvarg, so
    // the value is at index 0 and ends up last in natural order.
    if (params.cNamedArgs != 1 || params.rgdispidNamedArgs == nullptr ||
        params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
      return params.cNamedArgs > 1 ? DISP_E_NONAMEDARGS : DISP_E_PARAMNOTFOUND;
    }
  } else if (params.cNamedArgs != 0) {
    return DISP_E_NONAMEDARGS;
  }
  const UINT count = params.cArgs;
  if (count < member->minArgs || count > member->maxArgs) return DISP_E_BADPARAMCOUNT;

  // The arguments are turned round into natural order: of 3, args[0] comes from rgvarg[2]. The
  // buffer has to live until the handler returns, as DispatchCall only points into it.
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
    // Caught ahead of std::exception, its base, which would otherwise take it and build a
    // description while memory is short.
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    return call.Fail(E_FAIL, Utf8ToWide(e.what()).c_str());
  } catch (...) {
    const ForeignExceptionTranslator translate = g_translator.load();
    // Preset, so that a translator that sets only the description still reports a failure code.
    HRESULT code = E_FAIL;
    std::wstring description;
    if (translate != nullptr && translate(code, description)) return call.Fail(code, description.c_str());
    return E_UNEXPECTED;
  }
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* excepInfo, UINT* argError) {
  static const DISPPARAMS kNone = {nullptr, nullptr, 0, 0};
  const DISPPARAMS& p = params != nullptr ? *params : kNone;
  if (p.cArgs > 0 && p.rgvarg == nullptr) return E_INVALIDARG;
  // Initialised and not cleared, because the caller's VARIANT may hold garbage on entry;
  // DispatchCall::Return depends on this.
  if (result != nullptr) VariantInit(result);
  const DispatchMember* member = nullptr;
  const HRESULT hr = Dispatch(id, flags, p, result, excepInfo, argError, &member);

  // Recorded after the call, when result and HRESULT are known. If a handler calls another object,
  // the inner call's entry therefore comes before the outer one.
  DispatchJournal& journal = DispatchJournal::Instance();
  if (journal.IsRecording()) {
    // A journal that cannot record (out of memory, a label that throws)
    // must not change what the caller gets.
    try {
      DispatchJournalEntry entry{m_table.name(), JournalLabel(), member != nullptr ? member->name : L"", flags, id,
                                 {}, {VT_EMPTY, VT_EMPTY, L""}, hr};
      // Read from the caller's array and not from Dispatch's buffer, so refused calls show their
      // arguments too, with the types as passed.
      for (UINT k = 0; k < p.cArgs; ++k) entry.args.push_back(DispatchJournalArg::Of(p.rgvarg[p.cArgs - 1 - k]));
      if (result != nullptr) entry.returned = DispatchJournalArg::Of(*result);
      journal.Record(std::move(entry));
    } catch (...) {
      std::fputs("zeqx: a dispatch call could not be journaled\n", stderr);
    }
  }
  return hr;
}

}  // namespace zeqx

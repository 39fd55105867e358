// The base of automation objects that servers implement: IDispatch by a
// table of members, each a (DISPID, kinds) pair with its argument count and
// handler, plus the class factory that serves them and a process-wide
// journal of the calls objects receive, which tests read.
//
//   class Application : public zeqx::DispatchObject {
//    public:
//     Application() : DispatchObject(Table(), kIID_Application) {}
//     static const zeqx::DispatchTable& Table() {
//       static const zeqx::DispatchTable table(L"_Application", {
//           zeqx::Member<&Application::GetVisible>(0x22e, DISPATCH_PROPERTYGET, L"Visible", 0),
//           zeqx::Member<&Application::PutVisible>(0x22e, DISPATCH_PROPERTYPUT, L"Visible", 1),
//       });
//       return table;
//     }
//     HRESULT GetVisible(zeqx::DispatchCall& call) { return call.Return(m_visible); }
//     HRESULT PutVisible(zeqx::DispatchCall& call) { return call.Get(0, m_visible); }
//    private:
//     bool m_visible = false;
//   };
//
// Invoke answers DISP_E_MEMBERNOTFOUND for a DISPID or kind that the table
// lacks, DISP_E_BADPARAMCOUNT for an argument count outside the member's
// range, DISP_E_NONAMEDARGS for named arguments other than the value of a
// put (which must be named DISPID_PROPERTYPUT, else DISP_E_PARAMNOTFOUND),
// and the handler's result otherwise. Handlers see the arguments in their
// natural order with by-reference arguments read through. An exception
// from a handler becomes its HRESULT: a _com_error its code (with its
// description as DISP_E_EXCEPTION when it has one), std::bad_alloc
// E_OUTOFMEMORY, another std::exception or an MFC CException* (which is
// deleted) DISP_E_EXCEPTION with its text, anything else E_UNEXPECTED.
#pragma once

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ComSupport.h"

namespace zeqx {

class DispatchObject;

// One call as a handler sees it.
class ZEQX_PLATFORM_API DispatchCall {
 public:
  DISPID id() const noexcept { return m_id; }
  WORD kind() const noexcept { return m_kind; }
  UINT Count() const noexcept { return m_count; }
  // Argument i (0 is the first), by value: a by-reference argument is read
  // through.
  const VARIANT& Arg(UINT i) const { return m_args[i]; }
  // The type the caller passed, VT_BYREF included.
  VARTYPE PassedType(UINT i) const;
  // Not given, or given as the missing-argument value.
  bool IsMissing(UINT i) const;

  // Argument i converted to the reader's type (VT_I4, VT_R8, VT_R4, VT_I2,
  // VT_BOOL, VT_BSTR, VT_DISPATCH); DISP_E_PARAMNOTFOUND when it is missing,
  // DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when it does not convert. A
  // failure names the argument to the caller.
  HRESULT Get(UINT i, VARTYPE vt, _variant_t& out);
  HRESULT Get(UINT i, LONG& out);
  HRESULT Get(UINT i, short& out);
  HRESULT Get(UINT i, double& out);
  HRESULT Get(UINT i, float& out);
  HRESULT Get(UINT i, bool& out);
  HRESULT Get(UINT i, std::wstring& out);
  HRESULT Get(UINT i, IDispatchPtr& out);

  // Hands the call's result to the caller (dropped when it asked for none);
  // an object goes with the reference the value holds.
  HRESULT Return(_variant_t value);
  // Reports a failure with a description: the caller gets DISP_E_EXCEPTION
  // and an EXCEPINFO with code, description and the object's name as source.
  HRESULT Fail(HRESULT code, const wchar_t* description);

 private:
  friend class DispatchObject;
  DispatchCall(DISPID id, WORD kind, const DISPPARAMS& params, const VARIANT* args, UINT count, VARIANT* result,
               EXCEPINFO* excepInfo, UINT* argError, const wchar_t* source)
      : m_id(id), m_kind(kind), m_params(params), m_args(args), m_count(count), m_result(result),
        m_excepInfo(excepInfo), m_argError(argError), m_source(source) {}
  HRESULT Converted(UINT i, VARTYPE vt, VARIANT& out);

  DISPID m_id;
  WORD m_kind;
  const DISPPARAMS& m_params;
  const VARIANT* m_args;
  UINT m_count;
  VARIANT* m_result;
  EXCEPINFO* m_excepInfo;
  UINT* m_argError;
  const wchar_t* m_source;
};

typedef HRESULT (*DispatchHandler)(DispatchObject& self, DispatchCall& call);

struct DispatchMember {
  DISPID id;
  WORD kinds;  // DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT, _PROPERTYPUTREF, or several
  const wchar_t* name;
  UINT minArgs;  // a put counts its value
  UINT maxArgs;
  DispatchHandler handler;
};

namespace detail {
template <class M>
struct HandlerClass;
template <class T>
struct HandlerClass<HRESULT (T::*)(DispatchCall&)> {
  using type = T;
};
}  // namespace detail

// A member whose handler is Method, a member function of a class derived
// from DispatchObject.
template <auto Method>
DispatchMember Member(DISPID id, WORD kinds, const wchar_t* name, UINT minArgs, UINT maxArgs) {
  using T = typename detail::HandlerClass<decltype(Method)>::type;
  return {id, kinds, name, minArgs, maxArgs,
          [](DispatchObject& self, DispatchCall& call) { return (static_cast<T&>(self).*Method)(call); }};
}
template <auto Method>
DispatchMember Member(DISPID id, WORD kinds, const wchar_t* name, UINT args) {
  return Member<Method>(id, kinds, name, args, args);
}

// The members of one interface, shared by all its objects.
class ZEQX_PLATFORM_API DispatchTable {
 public:
  DispatchTable(const wchar_t* interfaceName, std::initializer_list<DispatchMember> members);
  const wchar_t* name() const noexcept { return m_name; }
  // The member for id that answers one of the kinds, or NULL.
  const DispatchMember* Find(DISPID id, WORD kind) const;
  const DispatchMember* FindName(const wchar_t* name) const;  // case ignored

 private:
  const wchar_t* m_name;
  std::vector<DispatchMember> m_members;  // ordered by id
};

// One argument as the journal keeps it.
struct DispatchJournalArg {
  VARTYPE passed;      // as passed, e.g. VT_BYREF | VT_VARIANT
  VARTYPE type;        // of the value read through
  std::wstring value;  // numbers in the C locale, texts as they are, "0x80020004" for an error value
};

struct DispatchJournalEntry {
  std::wstring object;  // the interface's name
  std::wstring member;  // empty for a DISPID the object lacks
  WORD kind;            // the flags the caller passed
  DISPID id;
  std::vector<DispatchJournalArg> args;  // in natural order; a put's value last
  HRESULT result;
};

// Every call that any DispatchObject of the process receives while the
// journal records. Thread-safe; recording is off until Start.
class ZEQX_PLATFORM_API DispatchJournal {
 public:
  static DispatchJournal& Instance();
  void Start();  // forgets what was recorded and records from now on
  void Stop();
  bool IsRecording() const noexcept { return m_recording.load(std::memory_order_relaxed); }
  std::vector<DispatchJournalEntry> Entries() const;
  void Record(DispatchJournalEntry entry);

 private:
  std::atomic<bool> m_recording{false};
  mutable std::mutex m_mutex;
  std::vector<DispatchJournalEntry> m_entries;
};

// The text of a VARTYPE: "VT_I4", "VT_BYREF|VT_VARIANT", ...
ZEQX_PLATFORM_API std::wstring VarTypeName(VARTYPE vt);

// An automation object: reference counted (a new object holds one
// reference, its creator's), answering QueryInterface for IUnknown,
// IDispatch and its own interface, Invoke through its table.
class ZEQX_PLATFORM_API DispatchObject : public IDispatch {
 public:
  DispatchObject(const DispatchTable& table, REFIID iid) noexcept : m_table(table), m_iid(iid) {}
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID reserved, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) override;

  // For tests that check that references balance.
  ULONG RefCount() const noexcept { return m_refs.load(); }

 protected:
  virtual ~DispatchObject() = default;

 private:
  HRESULT Dispatch(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result, EXCEPINFO* excepInfo,
                   UINT* argError, const DispatchMember** member);

  std::atomic<ULONG> m_refs{1};
  const DispatchTable& m_table;
  IID m_iid;
};

// Creates a new object with one reference, or NULL when it cannot.
typedef IUnknown* (*ObjectCreator)();

// What a server's DllGetClassObject answers for the one class `served`:
// a class factory whose CreateInstance makes objects with create;
// CLASS_E_CLASSNOTAVAILABLE for any other class.
ZEQX_PLATFORM_API HRESULT ServeClassObject(REFCLSID requested, REFIID iid, void** object, REFCLSID served,
                                           ObjectCreator create);

}  // namespace zeqx

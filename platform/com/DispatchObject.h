// The base of automation objects that servers implement: IDispatch by a
// table of members, each a (DISPID, kinds) pair with its argument count
// range and handler. The class factory that serves them is in ComServer.h,
// the journal of the calls they receive in DispatchJournal.h.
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
// E_OUTOFMEMORY, another std::exception DISP_E_EXCEPTION with its text, one
// that the foreign exception translator knows (MFC's CException*, once the
// MFC layer is loaded) what it says, anything else E_UNEXPECTED.
//
// An object the server handed out and gets back as an argument (a Range
// passed to Range.Copy) is found with DispatchCall::GetOwn, or
// DispatchObject::OwnObject for any IUnknown: both ask the object for a
// private interface of this layer (a question that adds no reference: the
// caller's holds the object), never cast a foreign object, and check the
// class by its type (exactly, for a final class; else with dynamic_cast),
// so a server's classes need names of their own: an unnamed namespace or
// the server's namespace.
#pragma once

#include <atomic>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <typeinfo>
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
  // Argument i as one of this server's own objects of class T, valid for
  // the call (no reference added); DISP_E_PARAMNOTFOUND when it is missing,
  // DISP_E_TYPEMISMATCH for any other value, a foreign object or an object
  // of another class.
  template <class T>
  HRESULT GetOwn(UINT i, T*& out);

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
  HRESULT GetOwnObject(UINT i, DispatchObject*& out);
  HRESULT Refuse(UINT i, HRESULT hr);  // names argument i to the caller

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
  // Where each id's members start: m_start[id - m_low] is the index of the
  // first member whose id is at least id, for ids m_low..m_low + size - 1.
  // Built when the ids span at most kDenseSpan (every interface of the
  // servers does), so that a call finds its member by one index; empty
  // otherwise, and Find searches m_members.
  static constexpr DISPID kDenseSpan = 4096;
  DISPID m_low = 0;
  std::vector<unsigned short> m_start;
};

// Turns an exception that this layer does not know (one of a layer above
// it, such as MFC's CException*) into the failure of the call. It is called
// inside the handler's catch block: it rethrows with `throw;`, and answers
// true with code and description set when it knows the exception (and
// ends it), false otherwise.
typedef bool (*ForeignExceptionTranslator)(HRESULT& code, std::wstring& description);
// One translator for the process, set by the layer that owns the exception
// types when it loads; NULL removes it.
ZEQX_PLATFORM_API void SetForeignExceptionTranslator(ForeignExceptionTranslator translator);

// An automation object: reference counted (a new object holds one
// reference, its creator's), answering QueryInterface for IUnknown,
// IDispatch, its own interface and this layer's private one, Invoke
// through its table.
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

  // The server's own object of class T behind object (no reference added),
  // or NULL for NULL, a foreign object or an object of another class.
  template <class T>
  static T* OwnObject(IUnknown* object) {
    return As<T>(Own(object));
  }

  // What the journal calls this object; asked only while it records. The
  // interface's name unless the server says more ("Range Sheet1!$B$4").
  virtual std::wstring JournalLabel() const;

 protected:
  virtual ~DispatchObject() = default;

 private:
  friend class DispatchCall;
  HRESULT Dispatch(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result, EXCEPINFO* excepInfo,
                   UINT* argError, const DispatchMember** member);
  static DispatchObject* Own(IUnknown* object);
  // own as a T, or NULL. An object is of a final class exactly when its
  // type is that class: comparing types spares dynamic_cast's walk over
  // the hierarchy, on a path that every Range handed back takes.
  template <class T>
  static T* As(DispatchObject* own) {
    if constexpr (std::is_final_v<T>) {
      return own != nullptr && typeid(*own) == typeid(T) ? static_cast<T*>(own) : nullptr;
    } else {
      return dynamic_cast<T*>(own);
    }
  }

  std::atomic<ULONG> m_refs{1};
  const DispatchTable& m_table;
  IID m_iid;
};

template <class T>
HRESULT DispatchCall::GetOwn(UINT i, T*& out) {
  out = nullptr;
  DispatchObject* own = nullptr;
  const HRESULT hr = GetOwnObject(i, own);
  if (FAILED(hr)) return hr;
  out = DispatchObject::As<T>(own);
  return out != nullptr ? S_OK : Refuse(i, DISP_E_TYPEMISMATCH);
}

}  // namespace zeqx

// libZeQxRefusingExcel.so: an "Excel.Application" for the writer's tests
// that hands every call on to the real Excel server (by its class id) and
// refuses Workbooks.Add with E_ABORT, so that a test sees what the writer
// does when Excel cannot add a workbook.
#include <new>

#include "platform/com/ComObject.h"
#include "platform/com/ComServer.h"
#include "platform/com/ComSupport.h"
#include "platform/interfaces/Excel.h"

namespace {

// {5E1F0C2A-7D43-4B8E-9A16-3C0D2E4F6A71}
constexpr CLSID kClsid = {0x5E1F0C2A, 0x7D43, 0x4B8E, {0x9A, 0x16, 0x3C, 0x0D, 0x2E, 0x4F, 0x6A, 0x71}};

// One object of the real server behind the interface iid; the member
// refused (DISPID and kind) fails, and the application's Workbooks is
// handed out wrapped so that its Add is refused.
class Forwarder final : public zeqx::ComObject<IDispatch> {
 public:
  Forwarder(IDispatch* inner, REFIID iid, DISPID refused) : m_inner(inner), m_iid(iid), m_refused(refused) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object != nullptr && iid == m_iid) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, object);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return m_inner->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return m_inner->GetTypeInfo(index, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    return m_inner->GetIDsOfNames(reserved, names, count, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID reserved, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) override {
    if (id == m_refused && (flags & DISPATCH_METHOD) != 0) return E_ABORT;
    const HRESULT hr = m_inner->Invoke(id, reserved, lcid, flags, params, result, excepInfo, argError);
    if (SUCCEEDED(hr) && m_iid == UUIDOF(Excel::_Application) && id == Excel::Members::_Application::Workbooks &&
        result != nullptr && result->vt == VT_DISPATCH && result->pdispVal != nullptr) {
      IDispatch* workbooks = result->pdispVal;  // the result's reference goes to the wrapper
      result->pdispVal = new Forwarder(workbooks, UUIDOF(Excel::Workbooks), Excel::Members::Workbooks::Add);
      workbooks->Release();
    }
    return hr;
  }

 private:
  IDispatchPtr m_inner;
  IID m_iid;
  DISPID m_refused;
};

IUnknown* CreateApplication() {
  IDispatchPtr excel;
  if (FAILED(excel.CreateInstance(Excel::CLSID_Application))) return nullptr;
  return static_cast<IDispatch*>(new (std::nothrow) Forwarder(excel, UUIDOF(Excel::_Application), DISPID_UNKNOWN));
}

}  // namespace

ZEQX_COM_SERVER(kClsid, Excel::kProgId, L"Excel that refuses to add workbooks", CreateApplication)

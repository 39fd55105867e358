// What every object of the Word server checks before it answers, and the
// argument readers that several objects share.
#include "servers/word/WordServerObject.h"

namespace zeqx::word {

const std::vector<std::wstring>& DocumentSlot::BookmarkNames() {
  if (m_bookmarkGeneration != model->BookmarkGeneration()) {
    m_bookmarkNames = model->BookmarkNames();
    m_bookmarkGeneration = model->BookmarkGeneration();
  }
  return m_bookmarkNames;
}

HRESULT WordObject::Refuse(DispatchCall& call) const {
  // A quit Word is gone: its objects are disconnected proxies.
  if (m_session->quit) return RPC_E_DISCONNECTED;
  if (m_document != nullptr && m_document->closed) return call.Fail(kObjectDeleted, L"Object has been deleted.");
  return S_OK;
}

HRESULT ReadIndex(DispatchCall& call, UINT i, size_t count, size_t* index) {
  LONG value = 0;
  const HRESULT hr = call.Get(i, value);
  if (FAILED(hr)) return hr;
  if (value < 1 || static_cast<size_t>(value) > count) return DISP_E_BADINDEX;
  *index = static_cast<size_t>(value);
  return S_OK;
}

HRESULT ReadRange(DispatchCall& call, UINT i, const DocumentSlot& slot, RangeObject** range) {
  const HRESULT hr = call.GetOwn(i, *range);
  if (FAILED(hr)) return hr;
  if ((*range)->slot().get() != &slot) return call.Fail(kBadParameter, L"The range is in another document.");
  return S_OK;
}

std::wstring DocumentName(const DocumentSlot& slot) {
  const size_t slash = slot.name.find_last_of(L'/');
  return slash == std::wstring::npos ? slot.name : slot.name.substr(slash + 1);
}

}  // namespace zeqx::word

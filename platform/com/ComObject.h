// ComObject<I>: reference counting and QueryInterface for an object that
// answers one interface I (and IUnknown). Objects start with one reference,
// the creator's, and delete themselves when the last one goes.
#pragma once

#include <atomic>

#include "platform/com/ComBase.h"

namespace zeqx {

// Count is std::atomic<ULONG> for objects that a server may hand to
// several threads, or plain ULONG for objects that stay on one thread.
template <class I, class Count = std::atomic<ULONG>>
class ComObject : public I {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == UUIDOF(I)) {
      *object = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  Count m_references{1};
};

}  // namespace zeqx

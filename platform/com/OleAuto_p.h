// What the automation layer shares inside the platform library.
#pragma once

#include <vector>

#include "platform/com/OleAuto.h"

namespace zeqx {

// The value that v stands for, read through a reference: shallow, nothing
// is copied or referenced. A reference may lead to one VARIANT, which may
// hold a by-reference value itself, but no further. E_INVALIDARG for a NULL
// reference, DISP_E_BADVARTYPE for a type this layer does not hold.
HRESULT DereferenceVariant(const VARIANT& v, VARIANT& out);

// Room for the arguments of one call: on the stack for the usual few, so
// that a call with scalar arguments allocates nothing.
class VariantBuffer {
 public:
  explicit VariantBuffer(UINT count) : m_data(m_small) {
    if (count > kSmall) {
      m_large.resize(count);
      m_data = m_large.data();
    }
  }
  VariantBuffer(const VariantBuffer&) = delete;
  VariantBuffer& operator=(const VariantBuffer&) = delete;
  VARIANT* data() noexcept { return m_data; }

 private:
  static constexpr UINT kSmall = 16;
  VARIANT m_small[kSmall];
  std::vector<VARIANT> m_large;
  VARIANT* m_data;
};

}  // namespace zeqx

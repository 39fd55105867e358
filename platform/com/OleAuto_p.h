// What the automation layer shares inside the platform library.
#pragma once

#include "platform/com/OleAuto.h"

namespace zeqx {

// The value that v stands for, read through a reference: shallow, nothing
// is copied or referenced. A reference may lead to one VARIANT, which may
// hold a by-reference value itself, but no further. E_INVALIDARG for a NULL
// reference, DISP_E_BADVARTYPE for a type this layer does not hold.
HRESULT DereferenceVariant(const VARIANT& v, VARIANT& out);

}  // namespace zeqx
